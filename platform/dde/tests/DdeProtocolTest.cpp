/*
 * Checks the protocol helpers without a server: the line escapes, the peer rule and the choice of
 * socket folder. The escape and peer tests are pure calls. The folder tests change environment
 * variables and file modes of the process, so each works inside its own PrivateRuntimeFolder and
 * puts back what it changed.
 */
#include "platform/dde/DdeProtocol.h"

#include "platform/dde/tests/DdeClientRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tvx::dde {
namespace {

TEST(DdeProtocol, TextsSurviveTheLineEscapes) {
    const QString texts[] = {
        QString(),
        QStringLiteral("GET_OPEN_FOLDER_PATH"),
        QStringLiteral("SET_SQL_QUERY  SELECT *\r\nFROM Search"),
        QStringLiteral("back\\slash\\n not a break"),
        QStringLiteral("Größe 文書 \\"),
    };
    // A raw line break would end the line early on the socket, so the escaped form may hold none,
    // and unescaping must give back the same text.
    for (const QString& text : texts) {
        const QByteArray line = escapeLine(text);
        EXPECT_FALSE(line.contains('\n')) << text.toStdString();
        EXPECT_FALSE(line.contains('\r')) << text.toStdString();
        EXPECT_EQ(unescapeLine(line), text) << text.toStdString();
    }
}

TEST(DdeProtocol, MalformedLinesAreRejected) {
    // The one valid line here: \s stands for a blank. The others end inside an escape, use an
    // unknown one, or are not UTF-8, and give nullopt.
    EXPECT_EQ(unescapeLine("a\\sb"), QStringLiteral("a b"));
    EXPECT_FALSE(unescapeLine("trailing\\").has_value());
    EXPECT_FALSE(unescapeLine("unknown \\x escape").has_value());
    EXPECT_FALSE(unescapeLine(QByteArray("\xff\xfe not UTF-8")).has_value());
}

TEST(DdeProtocol, OnlyTheSameUserMayConnect) {
    const uid_t own = ::getuid();
    EXPECT_TRUE(peerMayConnect(own, own));
    // For user 1000 this tries 1001, 0 and 66534, so even root is refused; for root it tries 1,
    // 65534 and 65534. The conditional keeps the second value from equalling the own id.
    for (uid_t other : {own + 1, uid_t{0} == own ? uid_t{65534} : uid_t{0}, uid_t{65534} + own}) {
        EXPECT_FALSE(peerMayConnect(other, own)) << other;
    }
}

TEST(DdeProtocol, SocketsLiveInAPrivateFolderOfTheRuntimeFolder) {
    test::PrivateRuntimeFolder runtime;
    const QString path =
        socketPath(QStringLiteral("Torvanex2000"), QStringLiteral("Quillbox_Archiv"));
    ASSERT_FALSE(path.isEmpty());
    const QFileInfo folder(QFileInfo(path).path());
    EXPECT_EQ(folder.path(), runtime.path());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // Names compare without case, as DDE names do; odd characters stay out
    // of the file name.
    EXPECT_EQ(socketPath(QStringLiteral("torvanex2000"), QStringLiteral("QUILLBOX_ARCHIV")), path);
    EXPECT_FALSE(QFileInfo(socketPath(QStringLiteral("../x"), QStringLiteral("a/b")))
                     .fileName()
                     .contains(u'/'));
}

TEST(DdeProtocol, AFolderOthersCanEnterIsNotUsed) {
    test::PrivateRuntimeFolder runtime;
    const QString own = socketFolder();
    ASSERT_FALSE(own.isEmpty());
    ::chmod(QFile::encodeName(own).constData(), 0755);
    // The mode is checked anew on each call: 0755 gives an empty folder and so an empty path, and
    // the same folder is accepted again once it is back at 0700.
    EXPECT_TRUE(socketFolder().isEmpty());
    EXPECT_TRUE(socketPath(QStringLiteral("a"), QStringLiteral("b")).isEmpty());
    ::chmod(QFile::encodeName(own).constData(), 0700);
    EXPECT_EQ(socketFolder(), own);
}

TEST(DdeProtocol, AnOpenRuntimeFolderFallsBackToTheTemporaryFolder) {
    test::PrivateRuntimeFolder runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
    // Lies inside the runtime folder, so it is removed along with it.
    QDir tmp(runtime.path() + QStringLiteral("/tmp"));
    ASSERT_TRUE(tmp.mkpath(QStringLiteral(".")));
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString folder = socketFolder();
    // Put back before the check, since later tests build their runtime folders under the temporary
    // path too.
    if (hadTmp) {
        qputenv("TMPDIR", savedTmp);
    } else {
        qunsetenv("TMPDIR");
    }
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    EXPECT_EQ(QFileInfo(folder).path(), tmp.path());
}

} // namespace
} // namespace tvx::dde
