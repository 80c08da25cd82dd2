#include "TestKit.h"
#include "exchange/Dav.h"
#include "exchange/Exchange.h"
#include "exchange/Import.h"
#include "exchange/Radicale.h"
#include "records/DataFile.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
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
    void sharesTheCalendar_data();
    void sharesTheCalendar();
    void findsTheCollections_data();
    void findsTheCollections();
    void brokenServer_data();
    void brokenServer();
    void commandLine_data();
    void commandLine();
    void followsTheAddressBook_data();
    void followsTheAddressBook();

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
    // Another user's own home, found from the server's root.
    const QByteArray ander = "ander:anders";
    QCOMPARE(m_server->makeAddressBook(QStringLiteral("/ander/thuis/"), "Thuis", ander), 201);
    QCOMPARE(m_server->makeAddressBook(QStringLiteral("/ander/werk/"), {}, ander), 201);
    for (const auto& [path, name] : {std::pair{"/ander/thuis/a.vcf", "Anna Smit"},
                                     {"/ander/thuis/c.vcf", "Cor Cornelis"},
                                     {"/ander/werk/d.vcf", "Dirk Dekker"}})
        QCOMPARE(m_server->request("PUT", path, card(name, name), "text/vcard", nullptr, {}, ander), 201);
    QCOMPARE(m_server->request("MKCALENDAR", "/ander/taken/", {}, {}, nullptr, {}, ander), 201);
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
    for (const DavEntry& entry : ParseMultistatus(listing, m_server->url(path)).entries) {
        if (entry.collection || entry.name.isEmpty())
            continue;
        QByteArray body;
        m_server->request("GET", path + entry.name, {}, {}, &body);
        const int at = body.indexOf("SUMMARY:");
        objects << entry.name + QLatin1Char('=') +
                       QString::fromUtf8(body.mid(at + 8, body.indexOf('\n', at) - at - 8).trimmed()) +
                       (body.contains("BEGIN:VALARM") ? QStringLiteral("+alarm") : QString());
    }
    objects.sort();
    return objects.join(QLatin1Char('|'));
}

void TestDav::publish_data() {
    // The rows run in order against one calendar: each starts from what the one before left.
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("forget");  // the state file was lost
    QTest::addColumn<QString>("sent"); // requests by method
    QTest::addColumn<QString>("holds");
    const QString foreign = QStringLiteral("|vreemd.ics=Vreemd|vreemd2@brolt.ics=Vreemd");
    QTest::newRow("a new calendar") << "a=Anna,b=Bert,c=Cor" << false
                                    << "PROPFIND 1 REPORT 0 MKCALENDAR 1 PUT 3 DELETE 0"
                                    << "a@brolt.ics=Anna|b@brolt.ics=Bert|c@brolt.ics=Cor";
    QTest::newRow("nothing changed") << "a=Anna,b=Bert,c=Cor" << false
                                     << "PROPFIND 1 REPORT 1 MKCALENDAR 0 PUT 0 DELETE 0"
                                     << "a@brolt.ics=Anna|b@brolt.ics=Bert|c@brolt.ics=Cor" + foreign;
    QTest::newRow("one changed, one gone")
        << "a=Anna Smit,b=Bert" << false << "PROPFIND 1 REPORT 1 MKCALENDAR 0 PUT 1 DELETE 1"
        << "a@brolt.ics=Anna Smit|b@brolt.ics=Bert" + foreign;
    // What the calendar holds already is not sent again, memory or not.
    QTest::newRow("memory lost") << "a=Anna Smit" << true << "PROPFIND 1 REPORT 1 MKCALENDAR 0 PUT 0 DELETE 1"
                                 << "a@brolt.ics=Anna Smit" + foreign;
    QTest::newRow("nothing changed again")
        << "a=Anna Smit" << false << "PROPFIND 1 REPORT 1 MKCALENDAR 0 PUT 0 DELETE 0"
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
    for (const char* method : {"PROPFIND", "REPORT", "MKCALENDAR", "PUT", "DELETE"})
        counts += QStringLiteral("%1 %2 ").arg(QLatin1String(method)).arg(client.sentCount(method));
    QCOMPARE(counts.trimmed(), sent);
    QCOMPARE(calendarHolds(QStringLiteral("/user/brolt/")), holds);
    // Events others made share the calendar from here on.
    m_server->request("PUT", "/user/brolt/vreemd.ics", foreignEvent("vreemd"), "text/calendar");
    m_server->request("PUT", "/user/brolt/vreemd2@brolt.ics", foreignEvent("vreemd2@brolt"), "text/calendar");
}

// One calendar, two installations of Brolt and a calendar program.  The rows
// run in order; each starts from what the one before left.
void TestDav::sharesTheCalendar_data() {
    QTest::addColumn<QString>("who");    // whose state file: A or B
    QTest::addColumn<QString>("before"); // what a calendar program does first
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("holds");
    QTest::newRow("A publishes") << "A"
                                 << ""
                                 << "a=Anna,b=Bert"
                                 << "2 nieuw, 0 gewijzigd, 0 ongewijzigd, 0 verwijderd"
                                 << "a@brolt.ics=Anna|b@brolt.ics=Bert";
    QTest::newRow("B publishes the same file: nothing is sent")
        << "B"
        << ""
        << "a=Anna,b=Bert"
        << "0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd"
        << "a@brolt.ics=Anna|b@brolt.ics=Bert";
    QTest::newRow("and A again") << "A"
                                 << ""
                                 << "a=Anna,b=Bert"
                                 << "0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd"
                                 << "a@brolt.ics=Anna|b@brolt.ics=Bert";
    QTest::newRow("an alarm added in a calendar program stays")
        << "A"
        << "alarm b"
        << "a=Anna,b=Bert"
        << "0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd"
        << "a@brolt.ics=Anna|b@brolt.ics=Bert+alarm";
    QTest::newRow("also for the other installation") << "B"
                                                     << ""
                                                     << "a=Anna,b=Bert"
                                                     << "0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd"
                                                     << "a@brolt.ics=Anna|b@brolt.ics=Bert+alarm";
    QTest::newRow("an event renamed in a calendar program stays until its record changes")
        << "A"
        << "rename b"
        << "a=Anna,b=Bert"
        << "0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd"
        << "a@brolt.ics=Anna|b@brolt.ics=Bert (bewerkt)+alarm";
    QTest::newRow("the record changed: sent") << "A"
                                              << ""
                                              << "a=Anna,b=Bert Bakker"
                                              << "0 nieuw, 1 gewijzigd, 1 ongewijzigd, 0 verwijderd"
                                              << "a@brolt.ics=Anna|b@brolt.ics=Bert Bakker";
    QTest::newRow("the other installation finds it sent already")
        << "B"
        << ""
        << "a=Anna,b=Bert Bakker"
        << "0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd"
        << "a@brolt.ics=Anna|b@brolt.ics=Bert Bakker";
    QTest::newRow("our event imported by a calendar program under its own name is ours")
        << "A"
        << "import a"
        << "a=Anna,b=Bert Bakker"
        << "0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd"
        << "b@brolt.ics=Bert Bakker|import-a.ics=Anna";
    QTest::newRow("it is changed where it lies") << "A"
                                                 << ""
                                                 << "a=Anna Smit,b=Bert Bakker"
                                                 << "0 nieuw, 1 gewijzigd, 1 ongewijzigd, 0 verwijderd"
                                                 << "b@brolt.ics=Bert Bakker|import-a.ics=Anna Smit";
    QTest::newRow("and deleted where it lies when its record is gone")
        << "A"
        << ""
        << "b=Bert Bakker"
        << "0 nieuw, 0 gewijzigd, 1 ongewijzigd, 1 verwijderd"
        << "b@brolt.ics=Bert Bakker";
}

void TestDav::sharesTheCalendar() {
    if (!m_server)
        QSKIP("radicale is not installed");
    QFETCH(QString, who);
    QFETCH(QString, before);
    QFETCH(QString, events);
    QFETCH(QString, result);
    QFETCH(QString, holds);
    const QString folder = QStringLiteral("/user/gedeeld/");
    const QString name = before.section(u' ', 1) + QStringLiteral("@brolt.ics");
    QByteArray body;
    if (!before.isEmpty())
        QCOMPARE(m_server->request("GET", folder + name, {}, {}, &body), 200);
    // A calendar program stamps what it writes.
    body = QString::fromUtf8(body)
               .replace(QRegularExpression("DTSTAMP:[^\r\n]*"), "DTSTAMP:20300101T000000Z")
               .toUtf8();
    if (before.startsWith(u"alarm")) {
        body.replace("END:VEVENT", "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Bert\r\n"
                                   "END:VALARM\r\nEND:VEVENT");
        QCOMPARE(m_server->request("PUT", folder + name, body, "text/calendar"), 201);
    } else if (before.startsWith(u"rename")) {
        body.replace("SUMMARY:Bert", "SUMMARY:Bert (bewerkt)");
        QCOMPARE(m_server->request("PUT", folder + name, body, "text/calendar"), 201);
    } else if (before.startsWith(u"import")) {
        QCOMPARE(m_server->request("DELETE", folder + name), 200);
        body.replace("PRODID:-//Brolt//NL", "PRODID:-//Agendaprogramma//NL");
        QCOMPARE(m_server->request("PUT", folder + "import-a.ics", body, "text/calendar"), 201);
    }
    DavClient client;
    client.publish(m_server->url(folder, QStringLiteral("user"), QStringLiteral("geheim")), eventsOf(events),
                   {m_dir.filePath(who + QStringLiteral(".json"))});
    QVERIFY2(client.waitForFinished(), qPrintable(client.errorText()));
    QCOMPARE(PublishLine(client.counts()), result);
    QCOMPARE(calendarHolds(folder), holds);
}

// Addresses as users know them: the server's root, their own folder, or the
// collection itself.  The rows run in order, as the user "ander".
void TestDav::findsTheCollections_data() {
    QTest::addColumn<bool>("publishing");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("alarmDays"); // "Agenda Vooraf" of the published event
    QTest::addColumn<QString>("expected");
    // Radicale names a collection without a display name by its path.
    const QString all = "gevonden: Adresboek \"Thuis\": 2 kaarten/Adresboek \"ander/werk\": 1 kaart"
                        "|Anna Smit|Cor Cornelis|Dirk Dekker";
    QTest::newRow("cards from the server's root: every address book") << false << "/" << 0 << all;
    QTest::newRow("from the user's folder") << false << "/ander/" << 0 << all;
    QTest::newRow("an address book itself: that one")
        << false << "/ander/werk/" << 0 << "gegeven: Adresboek \"ander/werk\": 1 kaart|Dirk Dekker";
    QTest::newRow("the calendar from the server's root: made as Brolt")
        << true << "/" << 7 << "1 nieuw, 0 gewijzigd, 0 ongewijzigd, 0 verwijderd in /ander/brolt/ (Brolt)";
    QTest::newRow("from the user's folder: found by its name")
        << true << "/ander" << 7
        << "0 nieuw, 0 gewijzigd, 1 ongewijzigd, 0 verwijderd in /ander/brolt/ (Brolt)";
    QTest::newRow("another Agenda Vooraf: sent once")
        << true << "/" << 3 << "0 nieuw, 1 gewijzigd, 0 ongewijzigd, 0 verwijderd in /ander/brolt/ (Brolt)";
    QTest::newRow("and not again")
        << true << "/" << 3 << "0 nieuw, 0 gewijzigd, 1 ongewijzigd, 0 verwijderd in /ander/brolt/ (Brolt)";
    QTest::newRow("a calendar itself: used as always")
        << true << "/ander/taken/" << 3
        << "1 nieuw, 0 gewijzigd, 0 ongewijzigd, 0 verwijderd in /ander/taken/ (ander/taken)";
    QTest::newRow("a calendar that is not there: made there, as always")
        << true << "/ander/nieuw" << 3
        << "1 nieuw, 0 gewijzigd, 0 ongewijzigd, 0 verwijderd in /ander/nieuw/ (Brolt)";
}

void TestDav::findsTheCollections() {
    if (!m_server)
        QSKIP("radicale is not installed");
    QFETCH(bool, publishing);
    QFETCH(QString, path);
    QFETCH(int, alarmDays);
    QFETCH(QString, expected);
    DavClient client;
    client.setCredentials(QStringLiteral("ander"), QStringLiteral("anders"));
    if (publishing)
        client.publish(m_server->url(path),
                       CalendarEvents(TableOf({"1960-05-12;Anna Smit;Geboorte"}), 0,
                                      QDateTime::currentDateTime(), alarmDays)
                           .events,
                       {m_dir.filePath(QStringLiteral("ander.json"))});
    else
        client.fetchCards(m_server->url(path));
    QVERIFY2(client.waitForFinished(), qPrintable(client.errorText()));
    QStringList got;
    if (publishing) {
        const QString calendar = client.collection().path();
        QByteArray listing;
        m_server->request("PROPFIND", calendar, {}, {}, &listing, "0", "ander:anders");
        const DavListing said = ParseMultistatus(listing, client.collection());
        got << PublishLine(client.counts()) + " in " + calendar + " (" +
                   (said.self() ? said.self()->displayName : QStringLiteral("?")) + ")";
    } else {
        QStringList books;
        for (const DavBook& book : client.books()) {
            books << BookLine(book);
            for (const QByteArray& card : book.cards)
                for (const QByteArray& line : card.split('\n'))
                    if (line.startsWith("FN:"))
                        got << QString::fromUtf8(line.mid(3).trimmed());
        }
        got.sort();
        got.prepend((client.discovered() ? "gevonden: " : "gegeven: ") + books.join(u'/'));
    }
    QCOMPARE(got.join(u'|'), expected);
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
    DavClient::setLimits({300});
    DavClient client;
    client.fetchCards(QUrl(QStringLiteral("%1://127.0.0.1:%2/boek/").arg(scheme).arg(port)));
    QVERIFY(!client.waitForFinished());
    DavClient::setLimits({});
    QCOMPARE(client.errorText(), expected.arg(port));
}

// Passwords off the command line, and never in a message, whatever the address's form.
void TestDav::commandLine_data() {
    // The rows run in order on one data file; %2 is the port, %D a temporary folder.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("password"); // BROLT_DAV_PASSWORD; "-": not set; "tty:X": typed at a prompt
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<int>("exitCode");
    const QString book = QStringLiteral("127.0.0.1:%2/user/contacts/ --file %D/b.dat");
    const QString calendar = QStringLiteral("127.0.0.1:%2/user/cli/ --file %D/b.dat");
    const QString warning = QStringLiteral(
        "Let op: een wachtwoord in het adres kan elke gebruiker van deze computer zien (ps) en het "
        "blijft in de geschiedenis van de shell; gebruik liever BROLT_DAV_PASSWORD.\n");
    const QString refused = QStringLiteral("Gebruikersnaam of wachtwoord onjuist voor 127.0.0.1:%2\n");
    QTest::newRow("from the environment") << "--import http://" + book + " --user user"
                                          << "geheim"
                                          << "2 toegevoegd, 0 bijgewerkt, 0 al aanwezig, 0 overgeslagen\n"
                                          << "" << 0;
    QTest::newRow("the user from a dav:// address")
        << "--import dav://user@" + book << "geheim"
        << "0 toegevoegd, 0 bijgewerkt, 2 al aanwezig, 0 overgeslagen\n"
        << "" << 0;
    QTest::newRow("--user wins over the address")
        << "--import http://niemand@" + book + " --user user"
        << "geheim"
        << "0 toegevoegd, 0 bijgewerkt, 2 al aanwezig, 0 overgeslagen\n"
        << "" << 0;
    QTest::newRow("in the address: still works, with a warning")
        << "--import http://user:geheim@" + book << "-"
        << "0 toegevoegd, 0 bijgewerkt, 2 al aanwezig, 0 overgeslagen\n"
        << warning << 0;
    QTest::newRow("wrong password") << "--import http://user@" + book << "fout"
                                    << "" << refused << 1;
    QTest::newRow("none anywhere, no terminal to ask it") << "--import http://" + book + " --user user"
                                                          << "-"
                                                          << "" << refused << 1;
    QTest::newRow("asked at the terminal, not shown")
        << "--import http://" + book + " --user user"
        << "tty:geheim"
        << "Wachtwoord van user voor 127.0.0.1: \r\n0 toegevoegd, 0 bijgewerkt, 2 al aanwezig, 0 "
           "overgeslagen\r\n"
        << "" << 0;
    QTest::newRow("publish") << "--export-ics http://user@" + calendar << "geheim"
                             << "Agenda bijgewerkt: 2 nieuw, 0 gewijzigd, 0 ongewijzigd, 0 verwijderd\n"
                             << "" << 0;
    QTest::newRow("publish again") << "--export-ics http://" + calendar + " --user user"
                                   << "geheim"
                                   << "Agenda bijgewerkt: 0 nieuw, 0 gewijzigd, 2 ongewijzigd, 0 verwijderd\n"
                                   << "" << 0;
    QTest::newRow("webcal:// is https, its password never shown")
        << "--export-ics webcal://user:secret@" + calendar << "-"
        << "" << warning + "Geen veilige verbinding met 127.0.0.1:%2: het certificaat wordt niet vertrouwd\n"
        << 1;
    QTest::newRow("an unknown form, refused without its password")
        << "--export-ics ftp://user:secret@" + calendar << "-"
        << ""
        << "Het adres ftp://127.0.0.1:%2/user/cli/ wordt niet begrepen; Brolt leest http://, https://, "
           "webcal://, webcals://, caldav://, carddav://, dav:// en davs://.\n"
        << 1;
    QTest::newRow("a password with @ typed raw") << "--import http://user:sec@ret@" + book << "-"
                                                 << ""
                                                 << "Het adres http://127.0.0.1:%2/user/contacts/ kan niet "
                                                    "worden gelezen. Staat er een wachtwoord in met "
                                                    "@, /, ? of #? Laat het wachtwoord dan weg uit het "
                                                    "adres: Brolt neemt het uit BROLT_DAV_PASSWORD, uit "
                                                    "de sleutelbos of vraagt erom.\n"
                                                 << 1;
}

namespace {
// Runs a program on a new terminal, answers its first prompt with `answer`,
// and gives back all the terminal showed.
const char* const onTerminal = R"(
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[2], sys.argv[2:])
seen = b''
answered = False
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
    if not answered and seen.endswith(b': '):
        os.write(fd, sys.argv[1].encode() + b'\n')
        answered = True
sys.stdout.buffer.write(seen)
sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))
)";

// Processes that carry `marker` in their environment: children left behind.
QStringList processesWith(const QByteArray& marker) {
    QStringList found;
    for (const QString& pid :
         QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().contains(marker))
            found << pid;
    }
    return found;
}
} // namespace

void TestDav::commandLine() {
    if (!m_server)
        QSKIP("radicale is not installed");
    QFETCH(QString, arguments);
    QFETCH(QString, password);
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
    // A display but no session bus: no secret store is asked, and no bus is
    // started for it that would outlive the program.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("DISPLAY", ":97");
    const QString run = QString::number(QRandomGenerator::global()->generate64());
    env.insert("BROLT_TEST_RUN", run);
    const QByteArray marker = "BROLT_TEST_RUN=" + run.toLatin1();
    env.remove("BROLT_DAV_PASSWORD");
    // Under the sanitizers a suppressed leak of a system library would
    // otherwise add its report to the standard error compared below.
    if (env.contains("LSAN_OPTIONS"))
        env.insert("LSAN_OPTIONS", env.value("LSAN_OPTIONS") + ":print_suppressions=0");
    if (password != QLatin1String("-") && !password.startsWith(QLatin1String("tty:")))
        env.insert("BROLT_DAV_PASSWORD", password);
    brolt.setProcessEnvironment(env);
    const QStringList args =
        arguments.replace("%2", port).replace("%D", m_dir.path()).split(QLatin1Char(' '));
    if (password.startsWith(QLatin1String("tty:")))
        brolt.start("/usr/bin/python3",
                    QStringList{"-c", onTerminal, password.mid(4), BROLT_PROGRAM_DIR "/Brolt"} + args);
    else
        brolt.start(QStringLiteral(BROLT_PROGRAM_DIR "/Brolt"), args);
    QVERIFY(brolt.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(brolt.readAllStandardError()), errors.replace("%2", port));
    QCOMPARE(QString::fromUtf8(brolt.readAllStandardOutput()), out);
    QCOMPARE(brolt.exitCode(), exitCode);
    QCOMPARE(processesWith(marker), QStringList());
}

// Contacts change on the server between imports: their records follow, but
// not over what the user changed in Brolt, and stay when a contact goes.
void TestDav::followsTheAddressBook_data() {
    // The rows run in order on one address book and one data file.
    QTest::addColumn<QString>("server"); // "name|BDAY" of the changing card put first; empty: deleted
    QTest::addColumn<QString>("user");   // the user's rename in Brolt before the import: "old=new"
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QByteArray>("after");
    const QByteArray anna = "1980-02-03;Anna Smit;Geboorte;;;;;;;\r\n";
    QTest::newRow("first import") << "Jan Visser|1960-05-12"
                                  << ""
                                  << "2 toegevoegd, 0 bijgewerkt, 0 al aanwezig, 0 overgeslagen"
                                  << ""
                                  << "1960-05-12;Jan Visser;Geboorte;;;;;;;\r\n" + anna;
    QTest::newRow("renamed and re-dated on the server")
        << "Johan Visser|1960-05-13"
        << ""
        << "0 toegevoegd, 1 bijgewerkt, 1 al aanwezig, 0 overgeslagen"
        << "Kaart 1 (Johan Visser): bijgewerkt: Geboorte \"Jan Visser\" heet nu \"Johan Visser\"; Geboorte "
           "op 1960-05-13 (was 1960-05-12)"
        << "1960-05-13;Johan Visser;Geboorte;;;;;;;\r\n" + anna;
    QTest::newRow("renamed on both sides: the user's name stays")
        << "Johannes Visser|1960-05-13"
        << "Johan Visser=Oom Johan"
        << "0 toegevoegd, 0 bijgewerkt, 2 al aanwezig, 0 overgeslagen"
        << "Kaart 1 (Johannes Visser): verschilt van uw gegevens: Geboorte \"Oom Johan\", de kaart zegt "
           "\"Johannes Visser\"; uw gegevens blijven"
        << "1960-05-13;Oom Johan;Geboorte;;;;;;;\r\n" + anna;
    QTest::newRow("gone from the server: the record stays")
        << ""
        << ""
        << "0 toegevoegd, 0 bijgewerkt, 1 al aanwezig, 0 overgeslagen"
        << "Oom Johan: niet meer in het adresboek; uw gegevens blijven"
        << "1960-05-13;Oom Johan;Geboorte;;;;;;;\r\n" + anna;
}

void TestDav::followsTheAddressBook() {
    if (!m_server)
        QSKIP("radicale is not installed");
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, summary);
    QFETCH(QString, messages);
    QFETCH(QByteArray, after);
    const QString book = QStringLiteral("/user/veranderlijk/");
    const QString file = m_dir.filePath(QStringLiteral("veranderlijk/Brolt.dat"));
    if (QTest::currentDataTag() == QLatin1String("first import")) {
        QCOMPARE(m_server->makeAddressBook(book), 201);
        QCOMPARE(m_server->request("PUT", book + "anna.vcf",
                                   "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anna\r\nFN:Anna Smit\r\n"
                                   "BDAY:1980-02-03\r\nEND:VCARD\r\n",
                                   "text/vcard"),
                 201);
    }
    if (server.isEmpty()) {
        QCOMPARE(m_server->request("DELETE", book + "jan.vcf"), 200);
    } else {
        const int status = m_server->request(
            "PUT", book + "jan.vcf",
            QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:jan-1\r\nFN:%1\r\nBDAY:%2\r\nEND:VCARD\r\n")
                .arg(server.section(u'|', 0, 0), server.section(u'|', 1))
                .toUtf8(),
            "text/vcard");
        QVERIFY(status == 201 || status == 204);
    }
    if (!user.isEmpty()) {
        // Renamed in the window and saved.
        FakeUi ui;
        RecordTable table;
        DataFile data(table);
        const DataFile::PathParts parts = DataFile::splitPath(file);
        data.dataFolder = parts.folder;
        data.painted = data.unsavedChanges = true;
        QCOMPARE(data.read(parts.folder, parts.baseName, parts.extension), DataFile::ReadResult::Ok);
        for (int r = 1; r <= table.recordCount(); ++r)
            if (table.cell(r, Col::Name) == user.section(u'=', 0, 0))
                table.setCell(r, Col::Name, user.section(u'=', 1));
        QVERIFY(data.save());
    }
    ExchangeJob job;
    job.addressBook = m_server->url(book);
    job.bookLogin = {QStringLiteral("user"), QStringLiteral("geheim")};
    job.dataFile = file;
    const ExchangeOutcome outcome = RunExchange(job);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.import.line(), summary);
    // The server hands the cards in any order.
    QCOMPARE((outcome.import.reasons + outcome.import.notes)
                 .join(u'\n')
                 .replace(QRegularExpression("Kaart \\d"), "Kaart 1"),
             messages);
    auto lines = [](const QByteArray& bytes) {
        QList<QByteArray> sorted = bytes.split('\n');
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    QCOMPARE(lines(ReadFileForTest(file)), lines(after));
}

QTEST_GUILESS_MAIN(TestDav)
#include "tst_dav.moc"
