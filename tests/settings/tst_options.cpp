#include "TestKit.h"
#include "WidgetUi.h"
#include "kit/ClrBtn.h"
#include "kit/Log.h"
#include "kit/MessForm.h"
#include "kit/Store.h"
#include "records/DataFile.h"
#include "records/Dates.h"
#include "records/RecordTable.h"
#include "settings/Options.h"
#include "settings/Terminate.h"
#include "settings/Working.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {
template <typename T> T* child(QWidget* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

const QByteArray sample = "2000-05-12;Anna;Geboorte;anna.jpg;\r\n"
                          "1990-01-02;Bert;Feest;;\r\n"
                          "3000-12-24;Kerst;Te doen;;\r\n";

// Where a window stored at left, top shows: there, unless it is wider than
// what the screen leaves right of `left` (the options are wider than the
// test's 800-pixel screen), when it moves to the screen's left edge.
QPoint storedPlace(const QWidget& window, int left, int top) {
    const QRect area = window.screen()->availableGeometry();
    return {window.frameGeometry().width() <= area.right() + 1 - left ? left : area.left(), top};
}

int savedNotes(const FakeUi& ui) {
    int n = 0;
    for (const FakeUi::Note& note : ui.notes)
        n += note.first == QLatin1String("De wijzigingen zijn bewaard.");
    return n;
}
} // namespace

class TestOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void firstStartDefaults();
    void standbyCheckRemoved();
    void okWritesLegacyAndRadioIndices();
    void rangeChecks_data();
    void rangeChecks();
    void leavingTheFieldChecksIt();
    void valueInUseIsTheValueStored_data();
    void valueInUseIsTheValueStored();
    void notANumberKeepsWorkingValue_data();
    void notANumberKeepsWorkingValue();
    void cancelBringsStoredValuesBack();
    void soundEnabling_data();
    void soundEnabling();
    void storedPreferencesReachWorking();
    void dataFileName_data();
    void dataFileName();
    void notationChangeRewritesDatesAndSavesOnce();
    void notationChangeReportsBadDayNumbers();
    void notationDetectedMovesTheChoice();
    void sortChangeSavesOnce();
    void dataFolderCopy_data();
    void dataFolderCopy();
    void dataFolderWithOwnFileIsRead();
    void dataFolderThatCannotBeWritten();
    void startUpRegistration();
    void melodyBrowse();
    void dataFolderBrowse();
    void browseForMissingDataFile();
    void hooksAndPlacement();
    void addressBookAndCalendar_data();
    void addressBookAndCalendar();
    void addressBookAndCalendarByKeyboard();

private:
    // A data file with `content` in `folder`, read into `data` as the main window would.
    void readInto(DataFile& data, const QString& folder, const QByteArray& content);

    std::unique_ptr<TempHome> m_home;
};

void TestOptions::initTestCase() {
    m_home = std::make_unique<TempHome>();
}

void TestOptions::init() {
    QFile::remove(m_home->configFile());
    QFile::remove(AutostartEntryPath());
    Working() = WorkingSettings{};
    LogOn = false;
    SetShortDateFormat(QStringLiteral("yyyy-mm-dd"));
}

void TestOptions::readInto(DataFile& data, const QString& folder, const QByteArray& content) {
    WriteFileForTest(folder + "Brolt.dat", content);
    data.retryDelayMs = 0;
    data.setLocation(folder + "Brolt.dat");
    QCOMPARE(data.read(folder, "Brolt", ".dat"), DataFile::ReadResult::Ok);
    data.painted = true;
}

void TestOptions::firstStartDefaults() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    QCOMPARE(form.windowTitle(), QStringLiteral("Brolt - Instellingen"));
    QCOMPARE(child<QLineEdit>(&form, "PathEdit")->text(), m_home->dataFolder());
    QVERIFY(!child<QCheckBox>(&form, "TimerAan")->isChecked());
    QCOMPARE(child<QLineEdit>(&form, "DuurEdit")->text(), QStringLiteral("60"));
    QVERIFY(!child<QLineEdit>(&form, "DuurEdit")->isEnabled());
    QVERIFY(child<QCheckBox>(&form, "GeluidCheckBox")->isChecked());
    QVERIFY(child<QRadioButton>(&form, "RadioSysteem")->isChecked());
    QVERIFY(!child<QRadioButton>(&form, "RadioMelodie")->isChecked());
    QVERIFY(child<QCheckBox>(&form, "UpdatesCheck")->isChecked());
    QCOMPARE(child<QLineEdit>(&form, "AchterafEdit")->text(), QStringLiteral("10"));
    QCOMPARE(child<QLineEdit>(&form, "VoorafEdit")->text(), QStringLiteral("30"));
    QVERIFY(!child<QCheckBox>(&form, "LogCheck")->isChecked());
    QVERIFY(!child<QCheckBox>(&form, "CheckUitgebreid")->isChecked());
    QVERIFY(child<QCheckBox>(&form, "CheckOpstart")->isChecked());
    QVERIFY(child<QCheckBox>(&form, "CheckCopy")->isChecked());
    QVERIFY(child<QRadioButton>(&form, "RadioDatum_0")->isChecked());
    QVERIFY(child<QRadioButton>(&form, "RadioSorteer_0")->isChecked());
    QCOMPARE(form.pos(), storedPlace(form, 100, 100));
    QCOMPARE(Store::readText(Keys::PadVoorMelodie), QStringLiteral("Happy Birthday Klarvo Style.mp3"));

    const WorkingSettings& w = Working();
    QCOMPARE(w.nameOfFile, m_home->dataFolder() + "Brolt.dat");
    QCOMPARE(w.dataFolder, m_home->dataFolder());
    QCOMPARE(data.defaultFilePath(), m_home->dataFolder() + "Brolt.dat");
    QVERIFY(!w.timerAan);
    QCOMPARE(w.duur, 60);
    QVERIFY(w.geluidAan && w.systeemGeluid && !w.melodieGeluid);
    QCOMPARE(w.melodyFile, QCoreApplication::applicationDirPath() + "/Happy Birthday Klarvo Style.mp3");
    QVERIFY(w.updatesCheck);
    QCOMPARE(w.achteraf, 10);
    QCOMPARE(w.vooraf, 30);
    QVERIFY(!w.logAan && !LogOn);
    QVERIFY(!w.uitgebreid);
    QVERIFY(w.startUp && w.copyFiles);
    QCOMPARE(ShortDateFormat(), QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(data.formatLabel, QStringLiteral("Datumformaat: jjjj-mm-dd"));
    QVERIFY(form.justLoaded() == false && !form.shown());
}

void TestOptions::standbyCheckRemoved() {
    Store::writeBool(QStringLiteral("StandbyCheck Aan"), true);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    QVERIFY(!Store::contains(QStringLiteral("StandbyCheck Aan")));
    form.ReadOptions(); // nothing left to remove: no harm
    QVERIFY(!Store::contains(QStringLiteral("StandbyCheck Aan")));
}

void TestOptions::okWritesLegacyAndRadioIndices() {
    Store::writeBool(QStringLiteral("1900"), true);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    child<QRadioButton>(&form, "RadioDatum_2")->click();
    child<QRadioButton>(&form, "RadioSorteer_1")->click();
    child<QCheckBox>(&form, "CheckOpstart")->click();
    child<QLineEdit>(&form, "DuurEdit")->setText(" 90");
    child<QLineEdit>(&form, "MailEdit")->setText("anna@voorbeeld.nl");
    form.BtnOKClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(Store::readText(QStringLiteral("1900"), QString()), QStringLiteral("0"));
    QCOMPARE(Store::readText(QStringLiteral("ShortDate"), QString()), QStringLiteral("2"));
    QCOMPARE(Store::readText(QStringLiteral("Sorteer op"), QString()), QStringLiteral("1"));
    QCOMPARE(Store::readText(QStringLiteral("StartUpCheck Aan"), QString()), QStringLiteral("0"));
    QCOMPARE(Store::readText(QStringLiteral("Duur"), QString()), QStringLiteral("90")); // the value in use
    QCOMPARE(Store::readText(QStringLiteral("e-mail"), QString()), QStringLiteral("anna@voorbeeld.nl"));
    QCOMPARE(Store::readText(QStringLiteral("NameOfFile"), QString()), m_home->dataFolder() + "Brolt.dat");
    QCOMPARE(Store::readText(QStringLiteral("Systeem Aan"), QString()), QStringLiteral("1"));
    QCOMPARE(Store::readText(QStringLiteral("Melodie Aan"), QString()), QStringLiteral("0"));
    QCOMPARE(Working().duur, 90);
    QCOMPARE(Working().eMail, QStringLiteral("anna@voorbeeld.nl"));
    // Never shown: a changed start-up box changes nothing and registers nothing.
    QVERIFY(Working().startUp);
    QVERIFY(!QFileInfo::exists(AutostartEntryPath()));
}

void TestOptions::rangeChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<int>("working"); // -1: unchanged
    const QString outside = QStringLiteral(" is buiten het toegestane ");
    QTest::newRow("Duur 0") << "DuurEdit"
                            << "0"
                            << "0" + outside << "bereik van 1..255 seconden"
                            << "0" << -1;
    QTest::newRow("Duur 256") << "DuurEdit"
                              << "256"
                              << "256" + outside << "bereik van 1..255 seconden"
                              << "256" << -1;
    QTest::newRow("Duur 255") << "DuurEdit"
                              << "255"
                              << ""
                              << ""
                              << "255" << -1;
    QTest::newRow("Duur one space two is twelve") << "DuurEdit"
                                                  << " 1 2 "
                                                  << ""
                                                  << ""
                                                  << "12" << -1;
    QTest::newRow("Duur not a number") << "DuurEdit"
                                       << "1a"
                                       << "1a is geen geldig getal"
                                       << ""
                                       << "1a" << -1;
    QTest::newRow("Duur empty") << "DuurEdit"
                                << ""
                                << ""
                                << ""
                                << "" << -1;
    QTest::newRow("Achteraf 0") << "AchterafEdit"
                                << "0"
                                << "0" + outside << "bereik van 1..10 dagen"
                                << "0" << -1;
    QTest::newRow("Achteraf 11") << "AchterafEdit"
                                 << "11"
                                 << "11" + outside << "bereik van 1..10 dagen"
                                 << "11" << -1;
    QTest::newRow("Achteraf 10") << "AchterafEdit"
                                 << "10"
                                 << ""
                                 << ""
                                 << "10" << 10;
    QTest::newRow("Achteraf spaces") << "AchterafEdit"
                                     << " 4"
                                     << ""
                                     << ""
                                     << " 4" << 4;
    QTest::newRow("Vooraf 31") << "VoorafEdit"
                               << "31"
                               << "31" + outside << "bereik van 1..30 dagen"
                               << "31" << -1;
    QTest::newRow("Vooraf 1") << "VoorafEdit"
                              << "1"
                              << ""
                              << ""
                              << "1" << 1;
    QTest::newRow("Vooraf text") << "VoorafEdit"
                                 << "zeven"
                                 << "zeven is geen geldig getal"
                                 << ""
                                 << "zeven" << -1;
}

void TestOptions::rangeChecks() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, textAfter);
    QFETCH(int, working);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    Working().achteraf = 6;
    Working().vooraf = 6;
    auto* edit = child<QLineEdit>(&form, field);
    edit->setText(typed);
    if (field == "DuurEdit")
        form.DuurEditExit();
    else if (field == "AchterafEdit")
        form.AchterafEditExit();
    else
        form.VoorafEditExit();
    if (first.isEmpty()) {
        QVERIFY(ui.notes.isEmpty());
    } else {
        QCOMPARE(ui.notes.size(), 1);
        QCOMPARE(ui.notes[0].durationMs, 5000);
        QCOMPARE(ui.notes[0].first, first);
        QCOMPARE(ui.notes[0].second, second);
    }
    QCOMPARE(edit->text(), textAfter);
    const int now = field == "AchterafEdit" ? Working().achteraf : Working().vooraf;
    if (field != "DuurEdit")
        QCOMPARE(now, working < 0 ? 6 : working);
}

void TestOptions::leavingTheFieldChecksIt() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* vooraf = child<QLineEdit>(&form, "VoorafEdit");
    vooraf->setFocus();
    vooraf->setText("3 1");
    child<QLineEdit>(&form, "MailEdit")->setFocus();
    QCOMPARE(ui.notes.size(), 1);
    QCOMPARE(ui.notes[0].first, QStringLiteral("31 is buiten het toegestane "));
    QCOMPARE(ui.notes[0].second, QStringLiteral("bereik van 1..30 dagen"));
    form.reject();
}

void TestOptions::valueInUseIsTheValueStored_data() {
    QTest::addColumn<QString>("field"); // the setting; its field is <field>Edit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("used");     // in use, shown and stored afterwards
    QTest::addColumn<QString>("note"); // the note's lines as the user sees them last
    const QString outside = "|%1 is buiten het toegestane |bereik van 1..%2 %3|%4 wordt %5.";
    QTest::newRow("Vooraf 50 is 30") << "Vooraf"
                                     << "50" << 30
                                     << outside.arg("50", "30", "dagen", "Aantal dagen Vooraf", "30");
    QTest::newRow("Vooraf 0 is 1") << "Vooraf"
                                   << "0" << 1 << outside.arg("0", "30", "dagen", "Aantal dagen Vooraf", "1");
    QTest::newRow("Achteraf 11 is 10")
        << "Achteraf"
        << "11" << 10 << outside.arg("11", "10", "dagen", "Aantal dagen Achteraf", "10");
    QTest::newRow("Duur 300 is 255") << "Duur"
                                     << "300" << 255
                                     << outside.arg("300", "255", "seconden", "Tijd in Seconden", "255");
    QTest::newRow("Vooraf 2 5 is 25") << "Vooraf"
                                      << "2 5" << 25 << "";
    QTest::newRow("Vooraf in words keeps 12") << "Vooraf"
                                              << "veel" << 12 << "|veel is geen geldig getal";
}

void TestOptions::valueInUseIsTheValueStored() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, used);
    QFETCH(QString, note);
    // The program's own note window: one that shows while the mouse button is
    // still down must not cost the click on OK.
    WidgetUi ui;
    Ui::install(&ui);
    Store::writeText("Vooraf", "12");
    Store::writeText("Timer Aan", field == "Duur" ? "1" : "0"); // "Duur" takes text
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    auto* edit = child<QLineEdit>(&form, field + "Edit");
    // On an X server the click is a real one (through xdotool), the kind a
    // note shown between its press and release used to swallow.
    const QString xdotool =
        QGuiApplication::platformName() == "xcb" ? QStandardPaths::findExecutable("xdotool") : QString();
    QProcess clicker;
    QTimer::singleShot(0, &form, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        auto* ok = child<TClrBtn>(&form, "BtnOK");
        // On a screen smaller than the window OK is scrolled to first, as a user would.
        if (auto* scroll = form.findChild<QScrollArea*>("FitScroll"))
            scroll->ensureWidgetVisible(ok);
        const QPoint at = ok->mapToGlobal(ok->rect().center());
        if (xdotool.isEmpty())
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, form.mapFromGlobal(at));
        else
            clicker.start(xdotool,
                          {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    });
    // A lost click leaves the window open: it is closed without OK after a while.
    QTimer::singleShot(5000, &form, &QDialog::reject);
    const int result = form.exec();
    clicker.waitForFinished();
    Ui::install(nullptr);
    QCOMPARE(result, int(QDialog::Accepted)); // after one click
    const QMap<QString, int> working{
        {"Vooraf", Working().vooraf}, {"Achteraf", Working().achteraf}, {"Duur", Working().duur}};
    QCOMPARE(working[field], used);
    QCOMPARE(Store::readText(field, QString()), QString::number(used));
    QCOMPARE(edit->text(), QString::number(used));
    QCOMPARE(ui.messageForm()->findChild<QTextEdit*>("MessageMemo")->toPlainText().replace(u'\n', u'|'),
             note);
    ui.closeTimedMessage();
}

void TestOptions::notANumberKeepsWorkingValue_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");
    QTest::newRow("Vooraf text") << "VoorafEdit"
                                 << "veel"
                                 << "veel is geen geldig getal";
    QTest::newRow("Achteraf with a sign inside") << "AchterafEdit"
                                                 << "1-2"
                                                 << "1-2 is geen geldig getal";
    QTest::newRow("Duur empty") << "DuurEdit"
                                << ""
                                << "";
}

void TestOptions::notANumberKeepsWorkingValue() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, note);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    Working().vooraf = 12;
    Working().achteraf = 5;
    Working().duur = 45;
    child<QLineEdit>(&form, field)->setText(text);
    form.PasToe();
    if (field == "VoorafEdit")
        QCOMPARE(Working().vooraf, 12);
    else if (field == "AchterafEdit")
        QCOMPARE(Working().achteraf, 5);
    else
        QCOMPARE(Working().duur, 45);
    QStringList firsts;
    for (const FakeUi::Note& n : ui.notes)
        firsts << n.first;
    QCOMPARE(firsts, note.isEmpty() ? QStringList() : QStringList{note});
}

void TestOptions::cancelBringsStoredValuesBack() {
    Store::writeText(QStringLiteral("Vooraf"), QStringLiteral("14"));
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    form.show();
    child<QLineEdit>(&form, "VoorafEdit")->setText("7");
    form.VoorafEditExit();
    QCOMPARE(Working().vooraf, 7); // leaving a valid field applies it at once
    child<QCheckBox>(&form, "TimerAan")->click();
    child<QRadioButton>(&form, "RadioDatum_1")->click();
    QTest::mouseClick(child<TClrBtn>(&form, "BtnCancel"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(child<QLineEdit>(&form, "VoorafEdit")->text(), QStringLiteral("14"));
    QCOMPARE(Working().vooraf, 14);
    QVERIFY(!child<QCheckBox>(&form, "TimerAan")->isChecked());
    QVERIFY(!Working().timerAan);
    // The notation in use stays: the file's dates are still written that way.
    QVERIFY(child<QRadioButton>(&form, "RadioDatum_0")->isChecked());
    QCOMPARE(ShortDateFormat(), QStringLiteral("yyyy-mm-dd"));
    QVERIFY(!Store::contains(QStringLiteral("Timer Aan")));
}

void TestOptions::soundEnabling_data() {
    QTest::addColumn<bool>("geluid");
    QTest::addColumn<bool>("melodie");
    QTest::addColumn<bool>("radiosEnabled");
    QTest::addColumn<bool>("bladerenEnabled");
    QTest::newRow("sound off") << false << false << false << false;
    QTest::newRow("sound off, melody chosen") << false << true << false << false;
    QTest::newRow("system sound") << true << false << true << false;
    QTest::newRow("melody") << true << true << true << true;
}

void TestOptions::soundEnabling() {
    QFETCH(bool, geluid);
    QFETCH(bool, melodie);
    QFETCH(bool, radiosEnabled);
    QFETCH(bool, bladerenEnabled);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    form.show();
    auto* sound = child<QCheckBox>(&form, "GeluidCheckBox");
    if (melodie)
        child<QRadioButton>(&form, "RadioMelodie")->click();
    if (sound->isChecked() != geluid)
        sound->click();
    QCOMPARE(child<QRadioButton>(&form, "RadioSysteem")->isEnabled(), radiosEnabled);
    QCOMPARE(child<QRadioButton>(&form, "RadioMelodie")->isEnabled(), radiosEnabled);
    QCOMPARE(child<TClrBtn>(&form, "BtnMelodie")->isEnabled(), bladerenEnabled);
    form.BtnOKClick();
    QCOMPARE(Working().geluidAan, geluid);
    QCOMPARE(Working().melodieGeluid, melodie);
    QCOMPARE(Working().systeemGeluid, !melodie);
}

void TestOptions::storedPreferencesReachWorking() {
    Store::writeBool(QStringLiteral("Timer Aan"), true);
    Store::writeText(QStringLiteral("Duur"), QStringLiteral("300"));
    Store::writeBool(QStringLiteral("Systeem Aan"), true);
    Store::writeBool(QStringLiteral("Melodie Aan"), true);
    Store::writeText(QStringLiteral("Pad voor Melodie"), QStringLiteral("/muziek/lied.mp3"));
    Store::writeBool(QStringLiteral("UitgebreidCheck Aan"), true);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    QVERIFY(child<QLineEdit>(&form, "DuurEdit")->isEnabled());
    QVERIFY(child<QRadioButton>(&form, "RadioMelodie")->isChecked()); // set second, so it wins
    QVERIFY(!child<QRadioButton>(&form, "RadioSysteem")->isChecked());
    QVERIFY(Working().timerAan && Working().uitgebreid);
    QVERIFY(!Working().systeemGeluid && Working().melodieGeluid);
    QCOMPARE(Working().melodyFile, QStringLiteral("/muziek/lied.mp3"));
    // An out-of-range stored length is reported as the timer box is set, and kept inside the range.
    QCOMPARE(Working().duur, 255);
    QCOMPARE(ui.notes.size(), 1);
    QCOMPARE(ui.notes[0].first, QStringLiteral("300 is buiten het toegestane "));
}

void TestOptions::dataFileName_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("extension");
    QTest::newRow("usual") << "/d/Brolt.dat"
                           << "/d/"
                           << "Brolt.dat"
                           << ".dat";
    QTest::newRow("15 characters kept") << "/d/ABCDEFGHIJK.dat"
                                        << "/d/"
                                        << "ABCDEFGHIJK.dat"
                                        << ".dat";
    QTest::newRow("16 characters fall back") << "/d/ABCDEFGHIJKL.dat"
                                             << "/d/"
                                             << "Brolt.dat"
                                             << ".dat";
    QTest::newRow("no extension") << "/d/Brolt"
                                  << "/d/"
                                  << "Brolt"
                                  << ".dat";
    QTest::newRow("other extension") << "/d/Brolt.txt"
                                     << "/d/"
                                     << "Brolt.txt"
                                     << ".txt";
    QTest::newRow("folder with spaces and accents") << "/d/Mijn é map/Brolt.dat"
                                                    << "/d/Mijn é map/"
                                                    << "Brolt.dat"
                                                    << ".dat";
    QTest::newRow("no folder") << "Brolt.dat"
                               << "<data>"
                               << "Brolt.dat"
                               << ".dat";
    QTest::newRow("no name") << "/d/"
                             << "/d/"
                             << "Brolt.dat"
                             << ".dat";
}

void TestOptions::dataFileName() {
    QFETCH(QString, stored);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, extension);
    if (folder == "<data>")
        folder = m_home->dataFolder();
    Store::writeText(QStringLiteral("NameOfFile"), stored);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    QCOMPARE(Working().dataFolder, folder);
    QCOMPARE(Working().fileName, file);
    QCOMPARE(Working().extension, extension);
    QCOMPARE(Working().nameOfFile, folder + file);
    QCOMPARE(child<QLineEdit>(&form, "PathEdit")->text(), folder);
}

void TestOptions::notationChangeRewritesDatesAndSavesOnce() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    const QString folder = m_home->path() + "/notatie/";
    Store::writeText(QStringLiteral("NameOfFile"), folder + "Brolt.dat");
    readInto(data, folder, sample);
    TOptionsForm form(table, data);
    data.notationDetected = [&](int n) { form.NotationDetected(n); };
    int notationHook = 0;
    form.hooks.notationApplied = [&] { ++notationHook; };
    form.show();
    child<QRadioButton>(&form, "RadioDatum_2")->click();
    QTest::mouseClick(child<TClrBtn>(&form, "BtnOK"), Qt::LeftButton);

    QCOMPARE(table.cell(1, Col::Date), QStringLiteral("12-05-2000"));
    QCOMPARE(table.cell(2, Col::Date), QStringLiteral("02-01-1990"));
    QCOMPARE(table.cell(3, Col::Date), QStringLiteral("24-12-3000"));
    QCOMPARE(savedNotes(ui), 1);
    QCOMPARE(notationHook, 1);
    QCOMPARE(ShortDateFormat(), QStringLiteral("dd-mm-yyyy"));
    QCOMPARE(data.formatLabel, QStringLiteral("Datumformaat: dd-mm-jjjj"));
    QCOMPARE(data.dateNotation, 2);
    QVERIFY(!data.unsavedChanges);
    const QByteArray written = ReadFileForTest(folder + "Brolt.dat");
    QVERIFY2(written.startsWith("12-05-2000;Anna;Geboorte;anna.jpg;"), written.constData());
    QVERIFY(written.contains("24-12-3000;Kerst;Te doen;"));
    QCOMPARE(ReadFileForTest(folder + "Brolt!.dat"), sample);
    QCOMPARE(Store::readText(QStringLiteral("ShortDate"), QString()), QStringLiteral("2"));

    // OK again without a change saves nothing.
    form.show();
    QTest::mouseClick(child<TClrBtn>(&form, "BtnOK"), Qt::LeftButton);
    QCOMPARE(savedNotes(ui), 1);
    QCOMPARE(ReadFileForTest(folder + "Brolt!.dat"), sample);

    // The rewritten file reads back in its new notation.
    RecordTable again;
    DataFile other(again);
    QCOMPARE(other.read(folder, "Brolt", ".dat"), DataFile::ReadResult::Ok);
    QCOMPARE(other.dateNotation, 2);
    QCOMPARE(again.cell(2, Col::DayNumber), table.cell(2, Col::DayNumber));
}

void TestOptions::notationChangeReportsBadDayNumbers() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    Store::writeText(QStringLiteral("NameOfFile"), m_home->path() + "/slecht/Brolt.dat");
    readInto(data, m_home->path() + "/slecht/", sample);
    table.setCell(2, Col::DayNumber, QStringLiteral("abc"));
    table.setCell(3, Col::DayNumber, QStringLiteral("   "));
    TOptionsForm form(table, data);
    form.show();
    child<QRadioButton>(&form, "RadioDatum_1")->click();
    form.BtnOKClick();
    QCOMPARE(table.cell(1, Col::Date), QStringLiteral("05-12-2000"));
    QCOMPARE(table.cell(2, Col::Date), QStringLiteral("1990-01-02")); // kept
    QCOMPARE(table.cell(3, Col::Date), QStringLiteral("3000-12-24")); // no day number: left alone
    QCOMPARE(ui.notes[0].first, QStringLiteral("De naam \"Bert heeft"));
    QCOMPARE(ui.notes[0].second, QStringLiteral("geen geldige datum (abc)."));
    QCOMPARE(savedNotes(ui), 1);
}

void TestOptions::notationDetectedMovesTheChoice() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    data.notationDetected = [&](int n) { form.NotationDetected(n); };
    readInto(data, m_home->path() + "/dmj/", "12-05-2000;Anna;Geboorte;\r\n25-12-1990;Bert;Feest;\r\n");
    QVERIFY(child<QRadioButton>(&form, "RadioDatum_2")->isChecked());
    QCOMPARE(Working().dateNotation, 2);
    QCOMPARE(Store::readText(QStringLiteral("ShortDate"), QString()), QStringLiteral("2"));
    // Shown and confirmed, the detected notation is no change: nothing is rewritten or saved.
    form.show();
    form.BtnOKClick();
    QCOMPARE(savedNotes(ui), 0);
}

void TestOptions::sortChangeSavesOnce() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    Store::writeText(QStringLiteral("NameOfFile"), m_home->path() + "/sorteer/Brolt.dat");
    readInto(data, m_home->path() + "/sorteer/", sample);
    int sortedBy = -1;
    data.sortByOption = [&] { sortedBy = Working().sortOrder; };
    TOptionsForm form(table, data);
    form.show();
    child<QRadioButton>(&form, "RadioSorteer_2")->click();
    form.BtnOKClick();
    QCOMPARE(savedNotes(ui), 1);
    QCOMPARE(sortedBy, 2); // the save sorts by the new choice
    QCOMPARE(Working().sortOrder, 2);
    form.show();
    form.BtnOKClick();
    QCOMPARE(savedNotes(ui), 1);
}

void TestOptions::dataFolderCopy_data() {
    QTest::addColumn<bool>("copy");
    QTest::newRow("Bestanden kopiëren") << true;
    QTest::newRow("without copying") << false;
}

void TestOptions::dataFolderCopy() {
    QFETCH(bool, copy);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    const QString tag = copy ? "met" : "zonder";
    const QString oldFolder = m_home->path() + "/oud " + tag + "/";
    const QString newFolder = m_home->path() + "/nieuw é " + tag; // typed without its final "/"
    Store::writeText(QStringLiteral("NameOfFile"), oldFolder + "Brolt.dat");
    readInto(data, oldFolder, sample);
    WriteFileForTest(oldFolder + "anna.jpg", "jpeg");
    TOptionsForm form(table, data);
    form.show();
    if (child<QCheckBox>(&form, "CheckCopy")->isChecked() != copy)
        child<QCheckBox>(&form, "CheckCopy")->click();
    child<QLineEdit>(&form, "PathEdit")->setText(newFolder);
    form.BtnOKClick();

    QCOMPARE(child<QLineEdit>(&form, "PathEdit")->text(), newFolder + "/");
    QCOMPARE(Working().dataFolder, newFolder + "/");
    QCOMPARE(data.dataFolder, newFolder + "/");
    QCOMPARE(Store::readText(QStringLiteral("NameOfFile"), QString()), newFolder + "/Brolt.dat");
    QCOMPARE(QFileInfo::exists(newFolder + "/anna.jpg"), copy);
    // Copied as it is, or nothing at all: the records in hand wait for the
    // user's save, which is enabled for them.
    QCOMPARE(ReadFileForTest(newFolder + "/Brolt.dat"), copy ? sample : QByteArray());
    QCOMPARE(savedNotes(ui), 0);
    QVERIFY(ui.questions.isEmpty());
    QCOMPARE(data.unsavedChanges, !copy);
    QCOMPARE(table.recordCount(), 3);
    QCOMPARE(ReadFileForTest(oldFolder + "Brolt.dat"), sample);
}

void TestOptions::dataFolderWithOwnFileIsRead() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    const QString oldFolder = m_home->path() + "/eigen oud/";
    const QString newFolder = m_home->path() + "/eigen nieuw/";
    Store::writeText(QStringLiteral("NameOfFile"), oldFolder + "Brolt.dat");
    readInto(data, oldFolder, sample);
    WriteFileForTest(newFolder + "Brolt.dat", "2001-02-03;Carla;Geboorte;\r\n");
    TOptionsForm form(table, data);
    form.show();
    child<QCheckBox>(&form, "CheckCopy")->click(); // off
    child<QLineEdit>(&form, "PathEdit")->setText(newFolder);
    form.BtnOKClick();
    QCOMPARE(table.recordCount(), 1);
    QCOMPARE(table.cell(1, Col::Name), QStringLiteral("Carla"));
    QCOMPARE(ReadFileForTest(newFolder + "Brolt.dat"), QByteArray("2001-02-03;Carla;Geboorte;\r\n"));
}

void TestOptions::dataFolderThatCannotBeWritten() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    form.show();
    const QString blocked = m_home->path() + "/bestand";
    WriteFileForTest(blocked, "x"); // a file: no folder can be made below it
    child<QLineEdit>(&form, "PathEdit")->setText(blocked + "/map");
    form.BtnOKClick();
    QCOMPARE(ui.notes.size(), 1);
    QCOMPARE(ui.notes[0].first, QStringLiteral("Kan niet schrijven in ") + blocked + "/map/");
    QCOMPARE(ui.notes[0].second, QStringLiteral("De bestanden blijven in ") + m_home->dataFolder());
    QCOMPARE(child<QLineEdit>(&form, "PathEdit")->text(), m_home->dataFolder());
    QCOMPARE(Working().dataFolder, m_home->dataFolder());
    QCOMPARE(Store::readText(QStringLiteral("NameOfFile"), QString()), m_home->dataFolder() + "Brolt.dat");
}

void TestOptions::startUpRegistration() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    form.show();
    auto* box = child<QCheckBox>(&form, "CheckOpstart");
    QVERIFY(box->isChecked());
    form.BtnOKClick(); // no change: nothing registered
    QVERIFY(!QFileInfo::exists(AutostartEntryPath()));
    box->click();
    form.show();
    form.BtnOKClick();
    // Off: a hidden entry, which also keeps an entry of the system folders from starting it.
    QVERIFY(!ReadAutostartEntry(AutostartEntryPath()).active);
    QVERIFY(ReadAutostartEntry(AutostartEntryPath()).exists);
    QVERIFY(!Working().startUp);
    box->click();
    form.show();
    form.BtnOKClick();
    QVERIFY(Working().startUp);
    QVERIFY(ReadAutostartEntry(AutostartEntryPath()).active);
    const QString entry = QString::fromUtf8(ReadFileForTest(AutostartEntryPath()));
    QVERIFY2(entry.contains("Exec=" + DesktopExecArgument(SchedulerProgramPath())), qPrintable(entry));
    QVERIFY(entry.contains("Brolt_Sched"));
    QCOMPARE(Store::readText(QStringLiteral("StartupCheck Aan"), QString()), QStringLiteral("1"));
}

void TestOptions::melodyBrowse() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    QString tried;
    form.hooks.tryMelody = [&](const QString& file) { tried = file; };
    ui.nextBrowse("/muziek/Nieuw lied.mp3");
    form.BtnMelodieClick();
    QCOMPARE(ui.browses.size(), 1);
    QCOMPARE(ui.browses[0].caption, QStringLiteral("Brolt - Pad voor Melodie"));
    QCOMPARE(ui.browses[0].heading, QStringLiteral("Selecteer het pad voor de bestanden\r\nen klik op OK."));
    QCOMPARE(ui.browses[0].mask, QStringLiteral("*.mp3"));
    QCOMPARE(ui.browses[0].startPath,
             QCoreApplication::applicationDirPath() + "/Happy Birthday Klarvo Style.mp3");
    QCOMPARE(tried, QStringLiteral("/muziek/Nieuw lied.mp3"));
    QCOMPARE(Working().melodyFile, QStringLiteral("/muziek/Nieuw lied.mp3"));
    form.BtnOKClick();
    QCOMPARE(Store::readText(QStringLiteral("Pad voor Melodie"), QString()),
             QStringLiteral("/muziek/Nieuw lied.mp3"));

    tried.clear();
    form.BtnMelodieClick(); // cancelled
    QVERIFY(tried.isEmpty());
    QCOMPARE(Working().melodyFile, QStringLiteral("/muziek/Nieuw lied.mp3"));
}

void TestOptions::dataFolderBrowse() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    ui.nextBrowse("/ergens/anders/");
    QTest::mouseClick(child<TClrBtn>(&form, "BtnBrowse"), Qt::LeftButton);
    QCOMPARE(ui.browses[0].caption, QStringLiteral("  Brolt - Pad voor bestanden"));
    QCOMPARE(ui.browses[0].heading, QStringLiteral("Selecteer het pad voor de bestanden\n\ren klik op OK."));
    QVERIFY(ui.browses[0].mask.isEmpty());
    QCOMPARE(ui.browses[0].startPath, m_home->dataFolder());
    QCOMPARE(child<QLineEdit>(&form, "PathEdit")->text(), QStringLiteral("/ergens/anders/"));
    QTest::mouseClick(child<TClrBtn>(&form, "BtnDefault"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&form, "PathEdit")->text(), m_home->dataFolder());
}

void TestOptions::browseForMissingDataFile() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    data.retryDelayMs = 0;
    TOptionsForm form(table, data);
    data.browseForDataFolder = [&](QString& folder) { return form.BrowseForDataFolder(folder); };
    const QString elsewhere = m_home->path() + "/elders/";
    WriteFileForTest(elsewhere + "Brolt.dat", sample);
    ui.nextBrowse(elsewhere);
    QCOMPARE(data.read(m_home->path() + "/nergens/", "Brolt", ".dat"), DataFile::ReadResult::Ok);
    QCOMPARE(table.recordCount(), 3);
    QCOMPARE(Store::readText(QStringLiteral("NameOfFile"), QString()), elsewhere + "Brolt.dat");
    QCOMPARE(data.dataFolder, elsewhere);
    QCOMPARE(Working().dataFolder, elsewhere);
}

void TestOptions::hooksAndPlacement() {
    Store::writeInteger(QStringLiteral("OptionsTop"), 140);
    Store::writeInteger(QStringLiteral("OptionsLeft"), 160);
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    QWidget mainWindow;
    mainWindow.move(-40, 20);
    int applied = 0, logViewer = 0;
    QRect updateCaller;
    {
        TOptionsForm form(table, data, &mainWindow);
        QCOMPARE(form.pos(), storedPlace(form, 160, 140));
        QCOMPARE(mainWindow.pos(), QPoint(10, 20)); // kept on the screen
        // The window is wider than this 800-pixel screen: it fits, and every
        // control, OK and Annuleren included, is reached by scrolling.
        const QRect area = form.screen()->availableGeometry();
        QVERIFY(form.width() <= area.width() && form.height() <= area.height());
        auto* scroll = form.findChild<QScrollArea*>("FitScroll");
        QVERIFY(scroll);
        form.layout()->activate();
        for (const char* name : {"BtnOK", "BtnCancel", "BtnUitwisselen"}) {
            auto* button = child<TClrBtn>(&form, name);
            scroll->ensureWidgetVisible(button);
            QVERIFY(form.rect().contains(button->mapTo(&form, button->rect().bottomRight())));
        }
        form.hooks.applied = [&] { ++applied; };
        form.hooks.showLogViewer = [&] { ++logViewer; };
        form.hooks.checkForUpdates = [&](const QRect& r) { updateCaller = r; };
        QTest::mouseClick(child<TClrBtn>(&form, "BtnLog"), Qt::LeftButton);
        QTest::mouseClick(child<TClrBtn>(&form, "BtnCheck"), Qt::LeftButton);
        form.BtnOKClick();
        QCOMPARE(updateCaller, form.frameGeometry());
        form.move(-5, 30);
    }
    QCOMPARE(applied, 1);
    QCOMPARE(logViewer, 1);
    QCOMPARE(Store::readInteger(QStringLiteral("OptionsTop"), 0), 30);
    QCOMPARE(Store::readInteger(QStringLiteral("OptionsLeft"), 0), 100);
}

// The group "Adresboek en agenda": the accounts it shares with the exchange
// dialogs, the days of the calendar's alarm, the morning box, "Nu bijwerken".
void TestOptions::addressBookAndCalendar_data() {
    // "store:KEY=VALUE" before the window is made, "dialog:KEY=VALUE" (an
    // exchange dialog) after it; "type:FIELD=TEXT", "box", "leave" (the days'
    // field), "show", "OK", "Annuleren", "Nu bijwerken".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("fields"); // the book's address, its user, the calendar's, its user, days, box
    QTest::addColumn<QString>("stored"); // the same in the store afterwards
    QTest::addColumn<int>("working");    // days in use
    QTest::addColumn<QString>("said");   // notes and messages
    const QString book =
        QStringLiteral("https://cloud.example.nl/remote.php/dav/addressbooks/users/anna/contacts/");
    const QString calendar = QStringLiteral("https://cloud.example.nl/remote.php/dav/calendars/anna/brolt/");
    const QStringList accounts{"store:Adresboek Adres=" + book,  "store:Adresboek Gebruiker=anna",
                               "store:Agenda Adres=" + calendar, "store:Agenda Gebruiker=anna",
                               "store:Agenda Vooraf=3",          "store:Uitwisselen Aan=1"};
    const QString kept = book + "|anna|" + calendar + "|anna|3|1";
    QTest::newRow("a first start: empty, 7 days, the box off") << QStringList() << "||||7|0"
                                                               << "||||7|0" << 7 << "";
    QTest::newRow("the stored accounts fill the group") << accounts << kept << kept << 3 << "";
    QTest::newRow("OK keeps the group, never a password typed into an address")
        << QStringList{"type:AdresboekEdit=https://anna:geheim@cloud.example.nl/dav/", "box", "OK"}
        << "https://cloud.example.nl/dav/|anna|||7|1"
        << "https://cloud.example.nl/dav/|anna|||7|1" << 7 << "";
    QTest::newRow("a user typed stays the user")
        << QStringList{"type:AgendaEdit=https://anna:geheim@cloud.example.nl/dav/",
                       "type:AgendaGebruikerEdit=bob", "OK"}
        << "||https://cloud.example.nl/dav/|bob|7|0"
        << "||https://cloud.example.nl/dav/|bob|7|0" << 7 << "";
    QTest::newRow("Annuleren brings back what is stored")
        << accounts + QStringList{"type:AdresboekEdit=https://elders.example.nl/", "type:AgendaVoorafEdit=9",
                                  "box", "Annuleren"}
        << kept << kept << 3 << "";
    QTest::newRow("0 days is the day itself only")
        << QStringList{"type:AgendaVoorafEdit=0", "leave", "OK"} << "||||0|0"
        << "||||0|0" << 0 << "";
    QTest::newRow("60 days is taken") << QStringList{"type:AgendaVoorafEdit=6 0", "leave", "OK"} << "||||60|0"
                                      << "||||60|0" << 60 << "";
    QTest::newRow("61 days: the range note, and 60 in use")
        << QStringList{"type:AgendaVoorafEdit=61", "leave", "OK"} << "||||60|0"
        << "||||60|0" << 60 << "61 is buiten het toegestane |bereik van 0..60 dagen";
    QTest::newRow("a stored 99 is 60 in use") << QStringList{"store:Agenda Vooraf=99"} << "||||60|0"
                                              << "||||99|0" << 60 << "";
    QTest::newRow("an address a dialog stored since shows at the next opening, what is typed stays")
        << accounts + QStringList{"type:AdresboekGebruikerEdit=bob",
                                  "dialog:Adresboek Adres=https://nieuw.example.nl/", "show"}
        << "https://nieuw.example.nl/|bob|" + calendar + "|anna|3|1"
        << "https://nieuw.example.nl/|anna|" + calendar + "|anna|3|1" << 3 << "";
    QTest::newRow("Nu bijwerken keeps the accounts and the days first, then says the result")
        << QStringList{"type:AdresboekEdit=https://anna:geheim@cloud.example.nl/dav/",
                       "type:AgendaVoorafEdit=2", "box", "Nu bijwerken"}
        << "https://cloud.example.nl/dav/|anna|||2|1"
        << "https://cloud.example.nl/dav/|anna|||2|0" << 2 << "bijgewerkt: https://cloud.example.nl/dav/ 2";
}

void TestOptions::addressBookAndCalendar() {
    QFETCH(QStringList, steps);
    QFETCH(QString, fields);
    QFETCH(QString, stored);
    QFETCH(int, working);
    QFETCH(QString, said);
    auto keyAndValue = [](const QString& step) {
        return std::pair(step.section(u':', 1).section(u'=', 0, 0), step.section(u'=', 1));
    };
    for (const QString& step : steps.filter(QRegularExpression("^store:"))) {
        const auto [key, value] = keyAndValue(step);
        Store::writeText(key, value);
    }
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    form.hooks.exchangeNow = [](const QRect&) {
        return "bijgewerkt: " + Store::readText(Keys::AdresboekAdres) + u' ' +
               Store::readText(Keys::AgendaVooraf);
    };
    for (const QString& step : steps) {
        const auto [name, value] = keyAndValue(step);
        if (step.startsWith("type:"))
            child<QLineEdit>(&form, name)->setText(value);
        else if (step.startsWith("dialog:"))
            Store::writeText(name, value);
        else if (step == "box")
            child<QCheckBox>(&form, "CheckUitwisselen")->click();
        else if (step == "leave")
            form.AgendaVoorafEditExit();
        else if (step == "show") {
            form.show();
            form.hide();
        } else if (step == "OK")
            form.BtnOKClick();
        else if (step == "Annuleren")
            form.BtnCancelClick();
        else if (step == "Nu bijwerken")
            QTest::mouseClick(child<TClrBtn>(&form, "BtnUitwisselen"), Qt::LeftButton);
    }
    QStringList shown, inStore;
    for (const char* field :
         {"AdresboekEdit", "AdresboekGebruikerEdit", "AgendaEdit", "AgendaGebruikerEdit", "AgendaVoorafEdit"})
        shown << child<QLineEdit>(&form, field)->text();
    shown << QString::number(child<QCheckBox>(&form, "CheckUitwisselen")->isChecked());
    for (const StoreKey& key : {Keys::AdresboekAdres, Keys::AdresboekGebruiker, Keys::AgendaAdres,
                                Keys::AgendaGebruiker, Keys::AgendaVooraf, Keys::UitwisselenAan})
        inStore << Store::readText(key);
    QCOMPARE(shown.join(u'|'), fields);
    QCOMPARE(inStore.join(u'|'), stored);
    QCOMPARE(Working().agendaVooraf, working);
    QStringList lines = ui.messages;
    for (const FakeUi::Note& note : ui.notes)
        lines << note.first + u'|' + note.second;
    QCOMPARE(lines.join(u'\n'), said);
    LoadWorkingSettings(); // the same days without the window
    QCOMPARE(Working().agendaVooraf, qBound(0, Store::readInteger(Keys::AgendaVooraf), 60));
}

// Tab runs through the group after the right column and before OK; every
// field is called after its own label, the button has its Alt letter.
void TestOptions::addressBookAndCalendarByKeyboard() {
    FakeUi ui;
    RecordTable table;
    DataFile data(table);
    TOptionsForm form(table, data);
    QStringList reached;
    QWidget* w = child<QWidget>(&form, "CheckMeldingen");
    while (reached.size() < 9) {
        w = w->nextInFocusChain();
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            reached << w->objectName();
    }
    QCOMPARE(reached,
             QStringList({"AdresboekEdit", "AdresboekGebruikerEdit", "AgendaEdit", "AgendaGebruikerEdit",
                          "AgendaVoorafEdit", "CheckUitwisselen", "BtnUitwisselen", "BtnOK", "BtnCancel"}));
    QStringList names;
    for (const QString& field : reached.mid(0, 5))
        names << child<QLineEdit>(&form, field)->accessibleName();
    QCOMPARE(names, QStringList({"Adres van het adresboek (CardDAV):", "Gebruiker van het adresboek:",
                                 "Adres van de agenda (CalDAV):", "Gebruiker van de agenda:",
                                 "Aantal dagen Vooraf in de agenda"}));
    QCOMPARE(child<TClrBtn>(&form, "BtnUitwisselen")->text(), QStringLiteral("Nu bij&werken"));
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
