#include "testsupport/WindowDoubles.h"

#include "commands/WindowNames.h"
#include "search/HitListSource.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/Database.h"
#include "platform/forms/FormRegistry.h"

#include <QFile>
#include <QVariant>

#include <sqlite3.h>

#include <stdexcept>

namespace tvx::test {
namespace {

[[noreturn]] void notFaked() {
    throw std::logic_error("not part of this fake");
}

std::filesystem::path pathOf(const QString& file) {
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

} // namespace

QString makeSmallArchiveDatabase(const QString& folder) {
    const QString file = folder + QStringLiteral("/QBXDATA.mdb");
    dao::Database db = dao::Database::Create(pathOf(file));
    const char* schema =
        "CREATE TABLE Search (Connect INTEGER PRIMARY KEY, Field1 TEXT, Note TEXT);"
        "INSERT INTO Search VALUES (1, 'Invoice 1', NULL);"
        "INSERT INTO Search VALUES (2, 'Invoice 2', 'X hidden');"
        "INSERT INTO Search VALUES (3, 'Order 3', 'seen');"
        "CREATE TABLE Secret (Connect INTEGER, Word TEXT);"
        "INSERT INTO Secret VALUES (1, 'kept');";
    if (sqlite3_exec(db.NativeHandle(), schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db.NativeHandle()));
    }
    db.Close();
    return file;
}

// ---- Archive window -----------------------------------------------------------

FakeArchiveWindow::FakeArchiveWindow() {
    forms::registerForm(*this, commands::kArchiveWindow);
    for (auto& field : fields_) {
        field = new kvcontrols::KVMaskedText(this);
    }
}

kvcontrols::KVMaskedText& FakeArchiveWindow::txtSearch(std::int16_t Index) {
    return *fields_.at(static_cast<std::size_t>(Index));
}

kvcontrols::KVButton& FakeArchiveWindow::cmd_ClearFields() {
    notFaked();
}
kvcontrols::KVButton& FakeArchiveWindow::cmdCommand1(std::int16_t) {
    notFaked();
}
kvcontrols::KVContainer& FakeArchiveWindow::KVContainer2(std::int16_t) {
    notFaked();
}
archive::ViewSettings& FakeArchiveWindow::viewSettings() {
    notFaked();
}
kvcontrols::KVLabel& FakeArchiveWindow::lblScan(std::int16_t) {
    notFaked();
}
kvcontrols::KVLabel& FakeArchiveWindow::lblFieldname(std::int16_t) {
    notFaked();
}
QListWidget& FakeArchiveWindow::lst_Cells() {
    notFaked();
}
QScrollBar& FakeArchiveWindow::vscr_cells() {
    notFaked();
}
kvcontrols::KVLabel& FakeArchiveWindow::panCells(std::int16_t) {
    notFaked();
}
KVFPic& FakeArchiveWindow::kvfCells(std::int16_t) {
    notFaked();
}
kvcontrols::KVLabel& FakeArchiveWindow::lblCells() {
    notFaked();
}

// ---- Hit list ------------------------------------------------------------------

// Runs its query on the archive database as the hit list's data control
// does: the text of the query language, translated by the database layer.
class FakeHitListSource : public search::HitListSource {
  public:
    explicit FakeHitListSource(QString database) : database_(std::move(database)) {}

    QString RecordSource() const override { return sql_; }
    void SetRecordSource(const QString& sql) override { sql_ = sql; }
    void Refresh() override {
        rows_.clear();
        dao::Database db = dao::Database::Open(pathOf(database_));
        dao::Recordset rs = db.OpenRecordset(codepage::fromQString(sql_, 1252));
        while (!rs.Eof()) {
            rows_.append(static_cast<int>(rs.Fields("Connect").Value().toInt64()));
            rs.MoveNext();
        }
    }
    bool ReadOnly() const override { return readOnly_; }
    void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
    QString DatabaseName() const override { return database_; }
    void SetDatabaseName(const QString& path) override { database_ = path; }
    dao::Database& Database() override { notFaked(); }
    bool HasRecordset() const override { return true; }
    bool Bof() const override { return rows_.isEmpty(); }
    bool Eof() const override { return rows_.isEmpty(); }
    std::int32_t RecordCount() override { return static_cast<std::int32_t>(rows_.size()); }
    void MoveFirst() override {}
    void MoveLast() override {}
    void MovePrevious() override {}
    void MoveNext() override {}
    void Requery() override { Refresh(); }
    std::string Bookmark() const override { notFaked(); }
    void SetBookmark(const std::string&) override { notFaked(); }
    dao::Variant Field(std::string_view) const override { notFaked(); }
    dao::Variant Field(int) const override { notFaked(); }
    void SetField(std::string_view, const dao::Variant&) override { notFaked(); }
    void Edit() override { notFaked(); }
    void Update() override { notFaked(); }
    void CancelUpdate() override { notFaked(); }
    void Delete() override { notFaked(); }
    dao::Recordset Clone() const override { notFaked(); }

    QList<int> rows_;

  private:
    QString database_;
    QString sql_;
    bool readOnly_ = false;
};

FakeHitlistWindow::FakeHitlistWindow(const QString& database) {
    forms::registerForm(*this, commands::kHitlistWindow);
    for (auto& source : sources_) {
        source = std::make_unique<FakeHitListSource>(database);
    }
}

FakeHitlistWindow::~FakeHitlistWindow() = default;

search::HitListSource& FakeHitlistWindow::data_Search(std::int16_t Slot) {
    return *sources_.at(static_cast<std::size_t>(Slot));
}

commands::HitListGrid& FakeHitlistWindow::tgrdHitlist(std::int16_t Slot) {
    return grids_.at(static_cast<std::size_t>(Slot));
}

QList<int> FakeHitlistWindow::rows(std::int16_t Slot) const {
    return sources_.at(static_cast<std::size_t>(Slot))->rows_;
}

bool FakeHitlistWindow::readOnly(std::int16_t Slot) const {
    return sources_.at(static_cast<std::size_t>(Slot))->ReadOnly();
}

void FakeHitlistWindow::setRecordSource(std::int16_t Slot, const QString& sql) {
    sources_.at(static_cast<std::size_t>(Slot))->SetRecordSource(sql);
}

// ---- Image window -------------------------------------------------------------

FakeImageWindow::FakeImageWindow(int hBmp, const QString& fileName) {
    forms::registerForm(*this, commands::kImageWindow);
    auto* viewer = new QWidget(this); // owned by the window
    viewer->setObjectName(QStringLiteral("KVView1"));
    viewer->setProperty("hBmp", hBmp);
    viewer->setProperty("Filename", fileName);
}

KVView& FakeImageWindow::KVView1() {
    notFaked();
}
QWidget& FakeImageWindow::cmdRevision(std::int16_t) {
    notFaked();
}

} // namespace tvx::test
