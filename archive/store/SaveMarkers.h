#pragma once
// Saving an edited record commits its Search row first and rewrites its
// page files after. A workstation killed in between leaves page files with
// the old fields and keywords, and nothing in them tells that their record
// was saved: a page stored from the post-index row holds that row's values
// on purpose until its record is next saved. So the save leaves a marker in
// the archive folder ("<Connect>.save") before its row commits and removes
// it once every page file of the record holds the row's values; the
// clearing up after an unclean end reads the markers (IndexRecordRepair.h)
// and finishes those records' page files from their rows.

#include <QString>

#include <cstdint>
#include <optional>
#include <set>

namespace tvx::archive {

inline const QString kSaveMarkerSuffix = QStringLiteral(".save");

// The marker of record `connect` in the archive folder `folder` (with or
// without its trailing separator).
QString saveMarkerPath(const QString& folder, std::int32_t connect);

// What writing a marker did.
enum class SaveMarkerWrite {
    Written, // a new marker, on the disk before this returns
    Present, // one was there already (an earlier save that did not finish)
    Failed,  // no marker: the folder cannot be written
};
SaveMarkerWrite writeSaveMarker(const QString& folder, std::int32_t connect);

// Removes the marker; true when none is left.
bool removeSaveMarker(const QString& folder, std::int32_t connect);

// The records whose markers lie in the folder.
std::set<std::int32_t> saveMarkers(const QString& folder);

// A save's marker for as long as the save needs it: written when made
// (unless `marked` is false), taken away again when the row was not saved
// (unless an earlier unfinished save left it), and once every page file
// holds the row.
class SaveMark {
  public:
    SaveMark(const QString& folder, std::int32_t connect, bool marked);
    ~SaveMark();
    SaveMark(const SaveMark&) = delete;
    SaveMark& operator=(const SaveMark&) = delete;
    // No marker could be written: nothing may be saved.
    bool failed() const { return write_ == SaveMarkerWrite::Failed; }
    QString path() const { return saveMarkerPath(folder_, connect_); }
    void rowCommitted() { committed_ = true; }
    void pagesWritten();

  private:
    QString folder_;
    std::int32_t connect_;
    std::optional<SaveMarkerWrite> write_;
    bool committed_ = false;
};

} // namespace tvx::archive
