#pragma once
// The line protocol that carries a DDE conversation over a local socket.
//
// A conversation opens on one application and topic; then the client sends
// executes (a command string the server carries out or refuses) and
// requests (the text of an item). Every message is one line, UTF-8, with
// backslash escapes for the characters a line cannot hold, so a command or
// a reply may span several lines of its own:
//
//   client                       server
//   HELLO <application> <topic>  OK | NO          (the topic is served here)
//   EXECUTE <command>            ACK | NACK       (accepted or refused)
//   REQUEST <item>               DATA <text> | NACK
//
// The server's socket lives in a folder only the user can enter, and the
// server talks only to peers that run as the same user.

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace tvx::dde {

// The longest line either side accepts (escapes included); a longer one ends
// the connection.
inline constexpr qsizetype kMaxLineBytes = 1 << 20;

// The most the server holds for one client: lines read and not yet
// answered, and answers the client has not yet taken. A client that leaves
// more (it sends and never reads) is dropped.
inline constexpr qsizetype kMaxHeldBytes = 8 * kMaxLineBytes;

// The most the server holds for all its clients together; past it the
// client that holds the most is dropped, so many clients that never read
// cannot fill the memory between them.
inline constexpr qsizetype kMaxTotalHeldBytes = 4 * kMaxHeldBytes;

// The most conversations the server keeps at once; a connection past them
// is ended as soon as it comes.
inline constexpr int kMaxConnections = 32;

// How long a connection may stay without opening the topic (HELLO) before
// the server ends it.
inline constexpr int kHelloTimeoutMs = 3000;

// Descriptors the server leaves to the program's own files: a connection
// whose descriptor would leave fewer free is ended as soon as it comes.
inline constexpr int kReservedDescriptors = 64;

// "\\" for a backslash, "\n" and "\r" for the line breaks. Reading also
// takes "\s" for a blank (the names of HELLO are separated by one).
QByteArray escapeLine(const QString& text);
// The text of an escaped line (without its line break); nullopt for a
// backslash followed by anything else, or a line that is not UTF-8.
std::optional<QString> unescapeLine(const QByteArray& line);

// The folder of the user's DDE sockets: a folder of its own, mode 0700 and
// owned by the user, inside $XDG_RUNTIME_DIR when that is the user's private
// folder, else inside $TMPDIR (or /tmp). Made when missing. Empty when no
// such folder can be had (another user owns it, or its mode lets others in).
QString socketFolder();

// The socket of one application and topic (names compare without case, as
// DDE names do). Empty when socketFolder() is.
QString socketPath(const QString& application, const QString& topic);

// True when a peer running as `peerUid` may talk to a server running as
// `ownUid`: only the same user may.
bool peerMayConnect(uid_t peerUid, uid_t ownUid);

// The user id of the process at the other end of a connected local socket
// (SO_PEERCRED); nullopt when the system does not tell.
std::optional<uid_t> peerUid(int socketDescriptor);

} // namespace tvx::dde
