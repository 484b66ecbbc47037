// ddeclient: drives a running program through its DDE topic.
//
//   ddeclient [--app NAME] [--topic TOPIC] [--item ITEM] execute "COMMAND ARG"
//   ddeclient [--app NAME] [--topic TOPIC] [--item ITEM] request
//
// execute sends one command and then prints the reply item as it stands
// after it; request prints the item. Exit codes: 0 accepted (or the item
// printed), 1 refused, 2 wrong usage, 3 no program answers.

#include "platform/dde/DdeClient.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int kAccepted = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kNoAnswer = 3;

int usage() {
    std::fputs("usage: ddeclient [--app NAME] [--topic TOPIC] [--item ITEM] "
               "execute \"COMMAND ARG\" | request\n",
               stderr);
    return kUsage;
}

void print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString application = QStringLiteral("Torvanex2000");
    QString topic = QStringLiteral("Quillbox_Archiv");
    QString item = QStringLiteral("DDE_Link");
    while (args.size() >= 2 && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--app")) {
            application = value;
        } else if (option == QLatin1String("--topic")) {
            topic = value;
        } else if (option == QLatin1String("--item")) {
            item = value;
        } else {
            return usage();
        }
    }
    const bool execute = args.size() == 2 && args[0] == QLatin1String("execute");
    const bool request = args.size() == 1 && args[0] == QLatin1String("request");
    if (!execute && !request) {
        return usage();
    }

    tvx::dde::DdeClient client;
    if (!client.connectTo(application, topic)) {
        std::fprintf(stderr, "ddeclient: no program answers on %s|%s\n",
                     application.toLocal8Bit().constData(), topic.toLocal8Bit().constData());
        return kNoAnswer;
    }
    int code = kAccepted;
    if (execute) {
        switch (client.execute(args[1])) {
        case tvx::dde::DdeClient::Outcome::Accepted:
            break;
        case tvx::dde::DdeClient::Outcome::Refused:
            code = kRefused;
            break;
        case tvx::dde::DdeClient::Outcome::NoAnswer:
            std::fputs("ddeclient: the program did not answer the execute\n", stderr);
            return kNoAnswer;
        }
    }
    const std::optional<QString> text = client.request(item);
    if (!text) {
        if (!client.isConnected()) {
            std::fputs("ddeclient: the program did not answer the request\n", stderr);
            return kNoAnswer;
        }
        std::fprintf(stderr, "ddeclient: the topic has no item %s\n",
                     item.toLocal8Bit().constData());
        return execute ? code : kRefused;
    }
    print(*text);
    return code;
}
