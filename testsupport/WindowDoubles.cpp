/*
 * Builds a small SQLite archive database and an image window that offers just enough for code that
 * looks windows up by name. The window registers itself under the image window's name and carries
 * its viewer as a plain child widget with properties. Members that would have to return a real
 * control throw instead.
 */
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

// Being noreturn, it lets functions that return a reference end without a return statement.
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
    // sqlite3_exec runs the statements in turn and stops at the first that fails; the message is
    // read while the connection is still open.
    if (sqlite3_exec(db.NativeHandle(), schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db.NativeHandle()));
    }
    db.Close();
    return file;
}

// ---- Image window -------------------------------------------------------------

FakeImageWindow::FakeImageWindow(int hBmp, const QString& fileName) {
    forms::registerForm(*this, commands::kImageWindow);
    auto* viewer = new QWidget(this); // owned by the window
    viewer->setObjectName(QStringLiteral("KVView1"));
    // QWidget declares neither property, so Qt stores both as dynamic ones, which can be read by
    // name.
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
