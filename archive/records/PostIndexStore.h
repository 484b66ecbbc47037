#pragma once
// Storing the pages that wait in the post-index folder: a waiting page
// becomes the single page of a new record indexed with the post-index row,
// or a further page of a record; the pages stored last can be handed back
// into the folder one by one, newest first.
//
// A page is moved, never copied over anything: it leaves the post-index
// folder only under a page number of its own, and goes back only under a
// name nobody took meanwhile. When the database refuses the record or the
// page row, the page goes back to the post-index folder, so it is always in
// exactly one place: waiting, or in its record.

#include "archive/store/IndexInput.h"
#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::archive {

class ArchiveStore;

// A page stored from the post-index folder: where it waited and where it
// went, so that handing it back takes exactly this page.
struct StoredPostIndexPage {
    QString waitingPath;        // its path in the post-index folder
    std::int32_t connect = 0;   // the record it went into
    std::int16_t number = 0;    // its page number there
    std::int32_t imageFile = 0; // its page-file number
    bool operator==(const StoredPostIndexPage&) const = default;
};

// The pages stored last, oldest first; at most ten. A store as a new record
// starts the list afresh, an append adds to it.
class PostIndexUndoList {
  public:
    static constexpr std::size_t kCapacity = 10;
    void startWith(const StoredPostIndexPage& page);
    void add(const StoredPostIndexPage& page);
    void dropNewest();
    bool empty() const { return pages_.empty(); }
    std::size_t count() const { return pages_.size(); }
    const StoredPostIndexPage& newest() const { return pages_.back(); }
    const std::vector<StoredPostIndexPage>& pages() const { return pages_; }

  private:
    std::vector<StoredPostIndexPage> pages_;
};

enum class PostIndexStatus {
    Done,    // stored, appended, discarded or handed back
    Refused, // not allowed or not possible now: nothing changed; the notices say why
    Locked,  // the database kept refusing: nothing changed; ask `question`, OK calls again
    Failed,  // nothing changed (the page is where it was); the notices say why
};

struct PostIndexOutcome {
    PostIndexStatus status = PostIndexStatus::Refused;
    services::Notices notices;
    QString question;           // Locked: the question with OK and Cancel
    std::int32_t connect = 0;   // the record stored into or handed back from
    std::int16_t pages = 0;     // that record's page count now (0: the record is gone)
    std::int32_t imageFile = 0; // the page-file number of the page stored
    std::int64_t bytes = 0;     // what the used size changed by
    QString waitingName;        // handed back: its name in the post-index folder
};

// The waiting page to store: its folder, its plain file name there, and
// the image slot that shows it (its thumbnail pages are made from that
// image when the file has none; 0 when no slot shows it).
struct WaitingPage {
    QString folder;
    QString name;
    std::int16_t shownSlot = 0;
};

// Stores the waiting page as page 1 of a new record with the index fields of
// the post-index row (`input`); the undo list starts with it.
PostIndexOutcome Save_PostindexImage(ArchiveStore& store, const WaitingPage& page,
                                     const IndexInput& input, PostIndexUndoList& undo);

// Appends the waiting page to record `connect`, shown with `pages` pages:
// it becomes page pages + 1 and the record's page count follows. Refused
// when the record changed since it was shown. The undo list gains it.
PostIndexOutcome Append_PostindexImage(ArchiveStore& store, const WaitingPage& page,
                                       std::int32_t connect, std::int16_t pages,
                                       const IndexInput& input, PostIndexUndoList& undo);

// Deletes the waiting page from the post-index folder.
PostIndexOutcome discardPostindexImage(const ArchiveStore& store, const WaitingPage& page);

// Hands the newest page of the undo list back into the post-index folder
// `folder`: its page row goes (the record with it when it was its only
// page, else the record's page count drops) in one transaction with the
// file's move. The page must still be the last page of the record it was
// stored into; when it is not (another workstation changed the record),
// nothing changes and the entry is dropped.
PostIndexOutcome handBackPostindexImage(ArchiveStore& store, const QString& folder,
                                        PostIndexUndoList& undo);

} // namespace tvx::archive
