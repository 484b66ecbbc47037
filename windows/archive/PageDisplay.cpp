// The page display: a page of the shown record in the image window's
// viewer (or, for printing, in an image slot the caller owns), with its
// revision buttons, back sides turned when asked, its annotations handed
// to the imaging library, the thumbnail list on the page, and the page
// position in the main window.

#include "archive/location/PagePaths.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/PageBox.h"
#include "commands/windows/WindowMakers.h"
#include "commands/windows/ZoomWindow.h"
#include "pages/AnnotationsHandOver.h"
#include "pages/PageLoad.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/archive/FormBusy.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/MdiChild.h"
#include "windows/common/ProgramMessage.h"

#include "commands/windows/ThumbnailWindow.h"
#include "controls/button/KVButton.h"
#include "imaging/include/KVView.h"
#include "platform/forms/FormRegistry.h"

#include <QAbstractEventDispatcher>
#include <QPointer>

#include <array>
#include <optional>

namespace tvx::windows {

namespace {

using commands::ArchiveCommand;

constexpr std::int16_t kTextErrorOpening = 89;
constexpr std::int16_t kTextPage = 67;
constexpr std::int16_t kTextPleaseWait = 410;
constexpr std::int16_t kTextFront = 12472;
constexpr std::int16_t kTextBack = 12473;
constexpr std::int16_t kEmbeddedDocument = 32000;

// While a page loads the image and hit-list windows read "Please wait
// ..." whenever the program gets to draw before the load ends (the load's
// error message, any turn of the event loop); their captions and the
// viewer's painting come back however the load ends. A load that ends
// before anything could be drawn leaves both captions as they were, so that
// their frames are not drawn again for a caption nobody saw.
class LoadingCaptions {
  public:
    LoadingCaptions(QWidget* image, QWidget* hitlist, KVView* viewer)
        : image_(image), hitlist_(hitlist), viewer_(viewer),
          autoPaint_(viewer != nullptr ? viewer->AutoPaint() : std::int16_t{0}) {
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
            turns_[0] =
                QObject::connect(loop, &QAbstractEventDispatcher::awake, [this] { showWait(); });
            turns_[1] = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock,
                                         [this] { showWait(); });
        }
    }
    ~LoadingCaptions() {
        for (const QMetaObject::Connection& turn : turns_) {
            QObject::disconnect(turn);
        }
        // A caption the window took meanwhile (the image window's for an
        // embedded document) stays.
        if (waitShown_) {
            const QString wait = services::Get_Text(kTextPleaseWait);
            if (image_ && image_->windowTitle() == wait) {
                image_->setWindowTitle(imageCaption_);
            }
            if (hitlist_ && hitlist_->windowTitle() == wait) {
                hitlist_->setWindowTitle(hitlistCaption_);
            }
        }
        if (viewer_) {
            viewer_->setAutoPaint(autoPaint_);
        }
    }
    LoadingCaptions(const LoadingCaptions&) = delete;
    LoadingCaptions& operator=(const LoadingCaptions&) = delete;

  private:
    void showWait() {
        if (waitShown_) {
            return;
        }
        waitShown_ = true;
        const QString wait = services::Get_Text(kTextPleaseWait);
        if (image_) {
            imageCaption_ = image_->windowTitle();
            image_->setWindowTitle(wait);
        }
        if (hitlist_) {
            hitlistCaption_ = hitlist_->windowTitle();
            hitlist_->setWindowTitle(wait);
        }
    }

    QPointer<QWidget> image_;
    QPointer<QWidget> hitlist_;
    QPointer<KVView> viewer_;
    std::int16_t autoPaint_;
    std::array<QMetaObject::Connection, 2> turns_;
    bool waitShown_ = false;
    QString imageCaption_;
    QString hitlistCaption_;
};

} // namespace

std::int16_t frm_Archiv::Show_Image(std::int16_t ImageNumber, bool SetFocus, bool LoadOnly,
                                    std::int16_t Revision) {
    if (ImageNumber == 0) {
        return 0;
    }
    FormBusy busy;
    m_ImgLoadError = false;
    services::ProgramState& s = services::programState();
    commands::ImageWindow* image =
        LoadOnly ? commands::findWindow<commands::ImageWindow>(commands::kImageWindow)
                 : commands::loadWindowAs<commands::ImageWindow>(commands::kImageWindow);
    // No viewer when only loading a page without an image window.
    QPointer<KVView> viewer = image != nullptr ? &image->KVView1() : nullptr;
    commands::HitlistWindow* h = hitlist();
    LoadingCaptions captions(image != nullptr ? &image->form() : nullptr,
                             h != nullptr ? &h->form() : nullptr, viewer.data());

    // The page row as it is now: another workstation may have changed the
    // record since it was shown.
    QString path;
    const std::optional<archive::PageEntry> row =
        store_.page(shown_.connect, ImageNumber, pagesDatabase());
    if (row && row->namesPageFile()) {
        path = archive::Get_ImagePath(store_.m_FullArchivName + QStringLiteral(".QBX"),
                                      row->imageFile);
    }
    if (!LoadOnly && viewer) {
        if (viewer->hBmp() <= 0) {
            viewer->setFitImage(-2);
        }
        viewer->setAutoPaint(0);
        viewer->setGreyscale(s.Settings.DisplayMode);
    }
    if (!LoadOnly) {
        shown_.page = ImageNumber;
        pageShown_ = row;
    }
    std::int16_t n = 0;
    const bool fileless = path.isEmpty();
    if (fileless) {
        // No page row, or a row that names no page file: the page cannot be
        // loaded (never the page file of another row). The user reads which
        // page, the log why.
        qWarning("Page %d of record %d %s.", ImageNumber, shown_.connect,
                 row ? "names no page file" : "has no page row");
        path = services::Get_Text(kTextPage) + QStringLiteral(": ") + QString::number(ImageNumber);
        m_ImgLoadError = !LoadOnly && Revision == 1;
    } else if (!LoadOnly && Revision == 1) {
        n = pages::pageFileImageCount(path);
        if (n > 0) {
            if (viewer) {
                viewer->setFilename(path);
                // A page file whose directories read but whose page does not
                // (a damaged page) leaves the viewer without a page.
                if (viewer->hBmp() <= 0) {
                    n = 0;
                }
            }
        }
        if (n <= 0) {
            m_ImgLoadError = true;
        }
    } else if (!LoadOnly) {
        n = pages::loadPageSlot(path, Revision + 2);
        if (viewer) {
            viewer->sethBmp(n > 0 ? n : 0);
        }
    } else {
        n = pages::loadPageSlot(path, Revision);
    }

    if (!LoadOnly && n > 0) {
        if (s.Settings.RotateBackside) {
            const bool front = store_.HasSideColumn ? row->frontSide() : ImageNumber % 2 == 1;
            if (viewer) {
                viewer->setOrientation(front ? 0 : 180);
            }
        }
        m_RevisionCount = viewer ? viewer->Revisions() : std::int16_t{0};
        revisionPos_ = Revision;
        if (image != nullptr) {
            const bool any = m_RevisionCount > 0;
            image->showRevisionButtons(any, any && Revision > 1,
                                       any && Revision < m_RevisionCount + 1);
        }
    }
    if (n <= 0) {
        // Nothing is shown, and nothing names the page shown before: the
        // viewer lets go of its file and the page counter names the page
        // that could not be loaded.
        const std::int16_t code =
            n < 0 ? n : (viewer ? viewer->InternalErrorNr() : std::int16_t{0});
        if (viewer) {
            viewer->setFilename(QString());
        }
        QString text = services::Get_Text(kTextErrorOpening) + s.CrLf + path;
        if (!fileless) {
            text += s.CrLf + pages::pageLoadFailure(path, code);
        }
        if (!LoadOnly) {
            Set_ImagenumberAndCaption(true);
        }
        Show_Message(text, forms::vbOKOnly | forms::vbExclamation);
        return 0;
    }
    std::int16_t result = 1;
    if (!LoadOnly) {
        const std::int16_t slot = viewer ? viewer->hBmp() : std::int16_t{0};
        if (slot >= 1 && slot <= 32) {
            pages::Set_Annotations(slot, row->annotations);
        }
        if (s.ThumbnailsShown) {
            if (commands::ThumbnailWindow* list = thumbnailList()) {
                if (list->pageCount() == 0) {
                    Action(ArchiveCommand::ShowThumbnails);
                } else if (list->pageCount() >= ImageNumber - 1) {
                    list->setCurrentPage(static_cast<std::int16_t>(ImageNumber - 1));
                }
            }
        }
    } else {
        if (n != kEmbeddedDocument) {
            pages::Set_Annotations(n, row->annotations);
        }
        result = n;
        m_ImagePath = path;
    }
    if (image != nullptr) {
        if (SetFocus) {
            image->form().show();
            image->form().raise();
        } else {
            // Shown with a record, not at the user's asking: the search
            // window the user searched in stays in front.
            showBehindWorkWindows(image->form());
        }
    }
    if (!LoadOnly) {
        Set_ImagenumberAndCaption(true);
        emit pageShown(ImageNumber);
        // While the zoom window is on, it follows to the new page.
        if (auto* zoom = mainWindow<commands::ZoomWindow>();
            zoom != nullptr && n != kEmbeddedDocument) {
            zoom->followZoomWindow();
        }
    }
    return result;
}

void frm_Archiv::Set_ImagenumberAndCaption(bool Setmode) {
    services::ProgramState& s = services::programState();
    auto* pageBox = mainWindow<commands::PageBox>();
    const QString title = services::kProductName + QStringLiteral(" - ") + store_.OpenArchiveName;
    if (Setmode) {
        QString tail = QStringLiteral(")");
        if (store_.HasSideColumn && pageShown_) {
            const bool front = pageShown_->frontSide();
            tail = QStringLiteral(" ") + services::Get_Text(front ? kTextFront : kTextBack) +
                   QStringLiteral(")");
        }
        const QString caption =
            title + QStringLiteral(" (%1/%2").arg(shown_.page).arg(shown_.pages) + tail;
        if (pageBox != nullptr) {
            pageBox->form().setWindowTitle(caption);
            pageBox->showPagePosition(shown_.page, shown_.pages);
        }
        return;
    }
    if (m_NavFlag) {
        return;
    }
    if (pageBox != nullptr) {
        pageBox->form().setWindowTitle(title);
    }
    if (!m_PostindexMode) {
        shown_.page = 0;
        shown_.pages = 0;
    }
    if (pageBox != nullptr) {
        pageBox->clearPagePosition();
    }
    Q_UNUSED(s);
}

} // namespace tvx::windows
