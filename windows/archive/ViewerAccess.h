#pragma once
// The controls of the image and thumbnail windows as the archive window
// drives them: the page viewer (KVView1) and the thumbnail list (KVFPic1)
// of the windows found by name. A window that is not loaded, or hosts no
// such control, reads as showing nothing and ignores what is set.

#include <QString>

#include <cstdint>

namespace tvx::kvscan::controls {
class KVFPic;
}
using KVFPic = tvx::kvscan::controls::KVFPic;
class KVView;
class QWidget;

namespace tvx::windows {

// The page viewer of an image window; null when the window hosts none.
KVView* findViewer(QWidget& imageWindow);
// The thumbnail list of the thumbnail window; null when it hosts none.
KVFPic* findThumbnailList(QWidget& thumbnailWindow);

// The viewer's members the page display uses.
class ViewerAccess {
  public:
    explicit ViewerAccess(KVView* viewer) : viewer_(viewer) {}
    bool valid() const { return viewer_ != nullptr; }

    std::int16_t hBmp() const;
    void setHBmp(std::int16_t slot);
    QString filename() const;
    void setFilename(const QString& path);
    void setFitImage(std::int16_t mode);
    bool autoPaint() const;
    void setAutoPaint(bool on);
    void setGreyscale(std::int16_t mode);
    void setOrientation(std::int16_t degrees);
    std::int16_t revisions() const;
    bool annotationsChanged() const;
    void setAnnotationsChanged(bool changed);

  private:
    KVView* viewer_;
};

// The thumbnail list's members the thumbnail commands use.
class ThumbnailAccess {
  public:
    explicit ThumbnailAccess(KVFPic* list) : list_(list) {}
    bool valid() const { return list_ != nullptr; }

    void clear();
    void setPath(const QString& path);
    void addItem(std::int32_t value);
    std::int16_t annoList(std::int16_t index) const;
    void setAnnoList(std::int16_t index, std::int16_t flags);
    std::int16_t listCount() const;
    std::int16_t listIndex() const;
    void setListIndex(std::int16_t index);
    void setSelected(std::int16_t index, bool selected);
    bool selected(std::int16_t index) const;
    // The item's value (the page-file number of a record's page).
    std::int32_t item(std::int16_t index) const;
    void refresh();

  private:
    KVFPic* list_;
};

} // namespace tvx::windows
