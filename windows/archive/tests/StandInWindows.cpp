#include "windows/archive/tests/StandInWindows.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/WindowMakers.h"
#include "services/state/ProgramState.h"

#include "platform/forms/FormRegistry.h"

#include "imaging/include/KVFPic.h"
#include "imaging/include/KVView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace tvx::test {

void StandInSource::Refresh() {
    ++refreshes;
    sources << source_;
    rs_.Close();
    rs_ = store_.ArchiveDatabase.OpenRecordset(source_.toStdString());
    moved();
}

void StandInSource::SetDatabaseName(const QString& path) {
    databaseName_ = path;
    if (path.isEmpty()) {
        rs_.Close();
    }
}

dao::Database& StandInSource::Database() {
    return store_.ArchiveDatabase;
}

std::int32_t StandInSource::RecordCount() {
    return rs_.IsOpen() ? static_cast<std::int32_t>(rs_.RecordCount()) : 0;
}

void StandInSource::MoveFirst() {
    rs_.MoveFirst();
    moved();
}
void StandInSource::MoveLast() {
    rs_.MoveLast();
    moved();
}
void StandInSource::MovePrevious() {
    rs_.MovePrevious();
    moved();
}
void StandInSource::MoveNext() {
    rs_.MoveNext();
    moved();
}
void StandInSource::Requery() {
    rs_.Requery();
    moved();
}
void StandInSource::SetBookmark(const std::string& bookmark) {
    rs_.SetBookmark(bookmark);
    moved();
}

// As the hit-list window forwards its data source's moves.
void StandInSource::moved() {
    auto* archive = commands::findWindow<commands::ArchiveWindow>(commands::kArchiveWindow);
    if (archive == nullptr) {
        return;
    }
    if (archive->SearchMode() == 1) {
        archive->data_FullText_Reposition();
    } else {
        archive->data_search_Reposition(slot_);
    }
}

QString StandInGrid::ColumnCaption(std::int16_t column) const {
    const auto it = captions.find(column);
    return it == captions.end() ? QString() : it->second;
}

bool StandInGrid::ColumnVisible(std::int16_t column) const {
    const auto it = visibility.find(column);
    return it == visibility.end() || it->second;
}

StandInHitlist::StandInHitlist(archive::ArchiveStore& store)
    : sources{StandInSource(store, 0), StandInSource(store, 1)} {
    forms::registerForm(*this, commands::kHitlistWindow);
}

StandInHitlist::~StandInHitlist() {
    services::programState().HitlistShown = false;
}

search::HitListSource& StandInHitlist::data_Search(std::int16_t Slot) {
    return sources.at(static_cast<std::size_t>(Slot));
}

commands::HitListGrid& StandInHitlist::tgrdHitlist(std::int16_t Slot) {
    return grids.at(static_cast<std::size_t>(Slot));
}

bool StandInHitlist::SearchOK(std::int16_t Index) {
    if (Index < 0 || Index > 1) {
        return false;
    }
    StandInSource& s = sources.at(static_cast<std::size_t>(Index));
    try {
        return s.HasRecordset() && s.RecordCount() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

void StandInHitlist::DoUnload() {
    forms::unloadForm(this);
}

StandInImage::StandInImage() {
    forms::registerForm(*this, commands::kImageWindow);
    setWindowTitle(QStringLiteral("Image"));
    auto* layout = new QVBoxLayout(this);
    viewer_ = new KVView(this);
    viewer_->setObjectName(QStringLiteral("KVView1"));
    layout->addWidget(viewer_, 1);
    auto* buttons = new QHBoxLayout;
    for (std::size_t i = 0; i < revision_.size(); ++i) {
        revision_[i] = new QPushButton(i == 0 ? QStringLiteral("<") : QStringLiteral(">"), this);
        buttons->addWidget(revision_[i]);
    }
    layout->addLayout(buttons);
    resize(420, 560);
}

void StandInImage::DoUnload() {
    forms::unloadForm(this);
}

StandInThumbnails::StandInThumbnails() {
    forms::registerForm(*this, commands::kThumbnailWindow);
    auto* layout = new QVBoxLayout(this);
    list_ = new KVFPic(this);
    list_->setObjectName(QStringLiteral("KVFPic1"));
    layout->addWidget(list_);
}

void registerStandInWindows(archive::ArchiveStore& store) {
    commands::registerWindowMaker(commands::kHitlistWindow,
                                  [&store] { return &forms::loadForm<StandInHitlist>(store); });
    commands::registerWindowMaker(commands::kImageWindow,
                                  [] { return &forms::loadForm<StandInImage>(); });
    commands::registerWindowMaker(commands::kThumbnailWindow,
                                  [] { return &forms::loadForm<StandInThumbnails>(); });
}

} // namespace tvx::test
