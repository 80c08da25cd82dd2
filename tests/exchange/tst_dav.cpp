#include "exchange/Dav.h"
#include "exchange/Radicale.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// "a=Anna,b=Bert" -> one-event calendars as the writer makes them.
QList<CalendarEvent> eventsOf(const QString& list) {
    QList<CalendarEvent> events;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString uid = item.section(QLatin1Char('='), 0, 0) + QStringLiteral("@brolt");
        const QByteArray bytes =
            QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Brolt//NL\r\n"
                           "BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:%2\r\n"
                           "DTSTART;VALUE=DATE:19600512\r\nRRULE:FREQ=YEARLY\r\n"
                           "SUMMARY:%3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                .arg(uid, QDateTime::currentDateTimeUtc().toString(u"yyyyMMddTHHmmsszzzZ"),
                     item.section(QLatin1Char('='), 1))
                .toUtf8();
        events.append({uid, bytes, CalendarFingerprint(bytes)});
    }
    return events;
}

QByteArray foreignEvent(const QByteArray& uid) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Ander//NL\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260101\r\nSUMMARY:Vreemd\r\n"
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

QByteArray card(const QByteArray& uid, const QByteArray& name) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name +
           "\r\nBDAY:1960-05-12\r\nEND:VCARD\r\n";
}

} // namespace

class TestDav : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fetchCards_data();
    void fetchCards();
    void publish_data();
    void publish();
    void brokenServer_data();
    void brokenServer();
    void commandLine_data();
    void commandLine();

private:
    // "name=SUMMARY|..." of every object in the calendar, sorted.
    QString calendarHolds(const QString& path);
    std::unique_ptr<Radicale> m_server;
    QTemporaryDir m_dir;
};

void TestDav::initTestCase() {
    if (Radicale::program().isEmpty())
        return;
    m_server = std::make_unique<Radicale>();
    const QString why = m_server->start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(m_server->makeAddressBook(QStringLiteral("/user/contacts/")), 201);
    QCOMPARE(m_server->request("PUT", "/user/contacts/a.vcf", card("a", "Anna Smit"), "text/vcard"), 201);
    QCOMPARE(m_server->request("PUT", "/user/contacts/b.vcf", card("b", "Bert Bakker"), "text/vcard"), 201);
    QCOMPARE(m_server->request("MKCALENDAR", "/user/agenda-x/"), 201);
}

void TestDav::fetchCards_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user");     // set with setCredentials
    QTest::addColumn<QString>("urlUser");  // "user:password" in the address
    QTest::addColumn<QString>("expected"); // the FN lines, or the message; %1 the port
    QTest::newRow("cards") << "/user/contacts/"
                           << "user:geheim"
                           << ""
                           << "Anna Smit|Bert Bakker";
    QTest::newRow("password in the address") << "/user/contacts"
                                             << "user:fout"
                                             << "user:geheim"
                                             << "Anna Smit|Bert Bakker";
    QTest::newRow("wrong password") << "/user/contacts/"
                                    << "user:fout"
                                    << ""
                                    << "Gebruikersnaam of wachtwoord onjuist voor 127.0.0.1:%1";
    QTest::newRow("the folder holding it") << "/user/"
                                           << "user:geheim"
                                           << ""
                                           << "Anna Smit|Bert Bakker";
    QTest::newRow("missing") << "/user/nergens/"
                             << "user:geheim"
                             << ""
                             << "Adresboek niet gevonden: http://127.0.0.1:%1/user/nergens/";
    QTest::newRow("a calendar") << "/user/agenda-x/"
                                << "user:geheim"
                                << ""
                                << "http://127.0.0.1:%1/user/agenda-x/ is geen adresboek";
    QTest::newRow("someone else's") << "/user/contacts/"
                                    << "ander:anders"
                                    << ""
                                    << "Geen toegang tot http://127.0.0.1:%1/user/contacts/";
}

void TestDav::fetchCards() {
    if (!m_server)
        QSKIP("radicale is not installed");
    QFETCH(QString, path);
    QFETCH(QString, user);
    QFETCH(QString, urlUser);
    QFETCH(QString, expected);
    DavClient client;
    client.setCredentials(user.section(QLatin1Char(':'), 0, 0), user.section(QLatin1Char(':'), 1));
    client.fetchCards(
        m_server->url(path, urlUser.section(QLatin1Char(':'), 0, 0), urlUser.section(QLatin1Char(':'), 1)));
    const bool ok = client.waitForFinished();
    QStringList names;
    for (const QByteArray& card : client.cards())
        for (const QByteArray& line : card.split('\n'))
            if (line.startsWith("FN:"))
                names << QString::fromUtf8(line.mid(3).trimmed());
    names.sort();
    QCOMPARE(ok ? names.join(QLatin1Char('|')) : client.errorText(),
             expected.replace(QStringLiteral("%1"), QString::number(m_server->port())));
}

QString TestDav::calendarHolds(const QString& path) {
    QByteArray listing;
    if (m_server->request("PROPFIND", path, {}, {}, &listing, "1") != 207)
        return QStringLiteral("no calendar");
    QStringList objects;
    for (const DavEntry& entry : ParseMultistatus(listing, m_server->url(path))) {
        if (entry.collection)
            continue;
        QByteArray body;
        m_server->request("GET", entry.path, {}, {}, &body);
        const int at = body.indexOf("SUMMARY:");
        objects << entry.path.section(QLatin1Char('/'), -1) + QLatin1Char('=') +
                       QString::fromUtf8(body.mid(at + 8, body.indexOf('\n', at) - at - 8).trimmed());
    }
    objects.sort();
    return objects.join(QLatin1Char('|'));
}

void TestDav::publish_data() {
    // The rows run in order against one calendar: each starts from what the one before left.
    // An object named like ours but not in the state file is read (GET) to see whose it is. against one
    // calendar: each starts from what the one before left.
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("forget");  // the state file was lost
    QTest::addColumn<QString>("sent"); // requests by method
    QTest::addColumn<QString>("holds");
    const QString foreign = QStringLiteral("|vreemd.ics=Vreemd|vreemd2@brolt.ics=Vreemd");
    QTest::newRow("a new calendar") << "a=Anna,b=Bert,c=Cor" << false
                                    << "PROPFIND 1 MKCALENDAR 1 PUT 3 DELETE 0 GET 0"
                                    << "a@brolt.ics=Anna|b@brolt.ics=Bert|c@brolt.ics=Cor";
    QTest::newRow("nothing changed") << "a=Anna,b=Bert,c=Cor" << false
                                     << "PROPFIND 1 MKCALENDAR 0 PUT 0 DELETE 0 GET 1"
                                     << "a@brolt.ics=Anna|b@brolt.ics=Bert|c@brolt.ics=Cor" + foreign;
    QTest::newRow("one changed, one gone")
        << "a=Anna Smit,b=Bert" << false << "PROPFIND 1 MKCALENDAR 0 PUT 1 DELETE 1 GET 1"
        << "a@brolt.ics=Anna Smit|b@brolt.ics=Bert" + foreign;
    QTest::newRow("memory lost") << "a=Anna Smit" << true << "PROPFIND 1 MKCALENDAR 0 PUT 1 DELETE 1 GET 2"
                                 << "a@brolt.ics=Anna Smit" + foreign;
    QTest::newRow("nothing changed again")
        << "a=Anna Smit" << false << "PROPFIND 1 MKCALENDAR 0 PUT 0 DELETE 0 GET 1"
        << "a@brolt.ics=Anna Smit" + foreign;
}

void TestDav::publish() {
    if (!m_server)
        QSKIP("radicale is not installed");
    QFETCH(QString, events);
    QFETCH(bool, forget);
    QFETCH(QString, sent);
    QFETCH(QString, holds);
    const QString state = m_dir.filePath(QStringLiteral("state.json"));
    if (forget)
        QVERIFY(QFile::remove(state));
    DavClient client;
    client.publish(
        m_server->url(QStringLiteral("/user/brolt"), QStringLiteral("user"), QStringLiteral("geheim")),
        eventsOf(events), {state});
    QVERIFY2(client.waitForFinished(), qPrintable(client.errorText()));
    QString counts;
    for (const char* method : {"PROPFIND", "MKCALENDAR", "PUT", "DELETE", "GET"})
        counts += QStringLiteral("%1 %2 ").arg(QLatin1String(method)).arg(client.sentCount(method));
    QCOMPARE(counts.trimmed(), sent);
    QCOMPARE(calendarHolds(QStringLiteral("/user/brolt/")), holds);
    // Events others made share the calendar from here on.
    m_server->request("PUT", "/user/brolt/vreemd.ics", foreignEvent("vreemd"), "text/calendar");
    m_server->request("PUT", "/user/brolt/vreemd2@brolt.ics", foreignEvent("vreemd2@brolt"), "text/calendar");
}

void TestDav::brokenServer_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QByteArray>("answer"); // empty: the server says nothing
    QTest::addColumn<QString>("expected");  // %1 the port
    QTest::newRow("silent") << "http" << QByteArray() << "127.0.0.1:%1 geeft geen antwoord binnen 1 s";
    QTest::newRow("redirect elsewhere")
        << "http"
        << QByteArray("HTTP/1.1 301 Moved\r\nLocation: http://elders.example/x/\r\nContent-Length: 0\r\n\r\n")
        << "http://127.0.0.1:%1/boek/ stuurt door naar een ander adres; dat volgt Brolt niet";
    QTest::newRow("no TLS")
        << "https" << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
        << "Geen veilige verbinding met 127.0.0.1:%1: het certificaat wordt niet vertrouwd";
    QTest::newRow("nobody listens") << "closed" << QByteArray() << "Geen verbinding met 127.0.0.1:%1";
}

void TestDav::brokenServer() {
    QFETCH(QString, scheme);
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
            socket->readAll();
            if (!answer.isEmpty())
                socket->write(answer);
        });
    });
    if (scheme == QLatin1String("closed")) {
        server.close();
        scheme = QStringLiteral("http");
    }
    DavClient::setTransferTimeout(300);
    DavClient client;
    client.fetchCards(QUrl(QStringLiteral("%1://127.0.0.1:%2/boek/").arg(scheme).arg(port)));
    QVERIFY(!client.waitForFinished());
    DavClient::setTransferTimeout(20000);
    QCOMPARE(client.errorText(), expected.arg(port));
}

void TestDav::commandLine_data() {
    // The rows run in order on one data file; %1 is the port, %D a temporary folder.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<int>("exitCode");
    const QString book =
        QStringLiteral("--import http://user:%1@127.0.0.1:%2/user/contacts/ --file %D/b.dat");
    const QString calendar =
        QStringLiteral("--export-ics http://user:geheim@127.0.0.1:%2/user/cli/ --file %D/b.dat");
    QTest::newRow("address book") << book.arg("geheim") << "2 toegevoegd, 0 al aanwezig, 0 overgeslagen\n"
                                  << "" << 0;
    QTest::newRow("address book again")
        << book.arg("geheim") << "0 toegevoegd, 2 al aanwezig, 0 overgeslagen\n"
        << "" << 0;
    QTest::newRow("wrong password") << book.arg("fout") << ""
                                    << "Gebruikersnaam of wachtwoord onjuist voor 127.0.0.1:%2\n"
                                    << 1;
    QTest::newRow("publish") << calendar
                             << "Agenda bijgewerkt: 2 nieuw, 0 gewijzigd, 0 ongewijzigd, 0 verwijderd\n"
                             << "" << 0;
    QTest::newRow("publish again") << calendar
                                   << "Agenda bijgewerkt: 0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd\n"
                                   << "" << 0;
}

void TestDav::commandLine() {
    if (!m_server)
        QSKIP("radicale is not installed");
    QFETCH(QString, arguments);
    QFETCH(QString, out);
    QFETCH(QString, errors);
    QFETCH(int, exitCode);
    const QString port = QString::number(m_server->port());
    QProcess brolt;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir.path());
    env.insert("XDG_CONFIG_HOME", m_dir.path());
    env.insert("XDG_DATA_HOME", m_dir.path());
    env.insert("XDG_RUNTIME_DIR", m_dir.path());
    brolt.setProcessEnvironment(env);
    brolt.start(QStringLiteral(BROLT_PROGRAM_DIR "/Brolt"),
                arguments.replace("%2", port).replace("%D", m_dir.path()).split(QLatin1Char(' ')));
    QVERIFY(brolt.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(brolt.readAllStandardError()), errors.replace("%2", port));
    QCOMPARE(QString::fromUtf8(brolt.readAllStandardOutput()), out);
    QCOMPARE(brolt.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestDav)
#include "tst_dav.moc"
