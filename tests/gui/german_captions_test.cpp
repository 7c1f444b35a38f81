// Every window of the program in German, the language with the longest texts we ship: no
// caption is cut off. Each dialog the application creates is shown with a project open, page
// by page, and the text of every visible label, button, check box, group box and tab is
// measured against the room its control gives it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

#include <filesystem>

#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "pargen/gui/par_gen_dialog.h"
#include "pargen/pargen_file.h"
#include "shell/application.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/main_window.h"
#include "support/gui/gui_test_support.h"
#include "support/settings_text.h"
#include "widgets/category_panel.h"
#include "widgets/category_panel.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;

namespace {

// The text as the control shows it: mnemonics resolved, markup dropped.
QString shown_text(QString text, bool rich) {
    if (rich) text = QTextDocumentFragment::fromHtml(text).toPlainText();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int widest_line(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString where(const QWidget* w) {
    return w->window()->objectName() + "/" + (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
}

// What does not fit among the visible controls of one window, as it is shown now.
QStringList clipped_captions(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->hasScaledContents()) continue;
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            const QString text = shown_text(label->text(), rich);
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height()) {
                    out << where(label) + QStringLiteral(": \"%1\" needs %2 px of height, has %3")
                                              .arg(text).arg(label->heightForWidth(label->width())).arg(label->height());
                }
                continue;
            }
            const int needed = widest_line(label->fontMetrics(), text) + 2 * label->margin() + label->indent();
            const int room = label->contentsRect().width();
            if (needed > room) out << where(label) + QStringLiteral(": \"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(room);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* box = static_cast<QAbstractButton*>(w);
            if (box->text().isEmpty()) continue;
            if (box->sizeHint().width() > box->width()) {
                out << where(box) + QStringLiteral(": \"%1\" needs %2 px, has %3")
                                        .arg(shown_text(box->text(), false)).arg(box->sizeHint().width()).arg(box->width());
            }
        } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            if (button->text().isEmpty()) continue;
            if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            const int needed = button->fontMetrics().horizontalAdvance(shown_text(button->text(), false)) + icon + 8;
            if (needed > button->width()) {
                out << where(button) + QStringLiteral(": \"%1\" needs %2 px, has %3")
                                           .arg(shown_text(button->text(), false)).arg(needed).arg(button->width());
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            const int needed = group->fontMetrics().horizontalAdvance(shown_text(group->title(), false)) + 16;
            if (!group->title().isEmpty() && needed > group->width()) {
                out << where(group) + QStringLiteral(": \"%1\" needs %2 px, has %3").arg(group->title()).arg(needed).arg(group->width());
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            const int needed = tabs->sizeHint().width();
            if (needed > tabs->width()) {
                out << where(tabs) + QStringLiteral(": the tabs need %1 px, have %2").arg(needed).arg(tabs->width());
            }
        }
    }
    return out;
}

// Shows every page of every page control of the window in turn and collects what is cut off.
QStringList clipped_on_every_page(QWidget* window) {
    QStringList out = clipped_captions(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::sendPostedEvents();
            out << clipped_captions(window);
        }
        tabs->setCurrentIndex(0);
    }
    out.removeDuplicates();
    return out;
}

// Visible controls that reach past the window's edge: a layout that runs out of room pushes
// them there, where their own size still looks right.
QStringList outside_the_window(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QRect g(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().contains(g)) {
            out << where(w) + QStringLiteral(": %1,%2 %3x%4 leaves the window")
                                  .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        }
    }
    return out;
}

// Starts the program in German (the shipped Deutsch.lng) with the project "Anlage" open and
// the internet options both on or both off.
TFTesseraFirmWare& start_in_german(AppRig& rig, const char* internet_options) {
    fs::create_directories(rig.home / "LANGUAGE");
    fs::copy_file(fs::path(TESSERA_SOURCE_DIR) / "share" / "LANGUAGE" / "Deutsch.lng",
                  rig.home / "LANGUAGE" / "Deutsch.lng");
    fs::create_directories(rig.home / "PROJECTS" / "Anlage" / "bin");
    write_bytes(rig.home / "Tessera.xml",
                settings_xml("Anlage", "Deutsch", internet_options, internet_options));
    return rig.start();
}

// Deutsch.lng with the main window's texts replaced by longer ones, as a wordier translator
// might write them: every one is wider than the English control it used to get.
std::string with_long_main_window_texts(std::string file) {
    const std::pair<const char*, const char*> texts[] = {
        {"STR0000", "Hier beginnen Sie"},
        {"STR0001", "Arbeitsschritt Nummer 1"},
        {"STR0002", "Arbeitsschritt Nummer 2"},
        {"STR0003", "Arbeitsschritt Nummer 3"},
        {"STR0004", "Arbeitsschritt Nummer 4"},
        {"STR0009", "Zurzeit ist noch keine einzige Konfiguration des Konverters geöffnet"},
        {"STR0010", "Verwenden Sie Schritt 1, um eine vorhandene Konfiguration zu öffnen "
                    "oder eine vollständig neue Konfiguration anzulegen"},
        {"STR0011", "Die zurzeit geöffnete Konfiguration des angeschlossenen Konverters heißt:"},
        {"STR0015", "Vollständig neue Konfiguration"},
        {"STR0016", "Vorhandene Konfiguration öffnen"},
        {"STR0017", "Gerät über das Netz aktualisieren"},
        {"STR0019", "Eine neue Version ist verfügbar. Klicken Sie hier für alle Einzelheiten"},
        {"STR0020", "Kommunikationsparameter"},
        {"STR0021", "MQTT-Topics bearbeiten"},
    };
    for (const auto& [key, text] : texts) {
        const std::size_t start = file.find(std::string(key) + " = ");
        const std::size_t end = file.find('\r', start);
        if (start == std::string::npos || end == std::string::npos) return {};
        file.replace(start, end - start, std::string(key) + " = " + text);
    }
    return file;
}

}  // namespace

class GermanCaptionsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    // The measure itself: controls too narrow for their texts are found, wide ones are not.
    void theMeasureFindsCutOffCaptions() {
        QDialog d;
        d.setObjectName("Sample");
        auto* narrow_label = new QLabel("Verbindungseinstellungen", &d);
        narrow_label->setGeometry(0, 0, 30, 20);
        auto* narrow_box = new QCheckBox("Internetverbindung erlauben", &d);
        narrow_box->setGeometry(0, 30, 40, 20);
        auto* narrow_button = new QPushButton("Abbre&chen", &d);
        narrow_button->setGeometry(0, 60, 20, 24);
        auto* wide_label = new QLabel("OK", &d);
        wide_label->setGeometry(0, 90, 200, 20);
        d.resize(300, 200);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QStringList clipped = clipped_captions(&d);
        QCOMPARE(clipped.size(), 3);
        QVERIFY(clipped[0].startsWith("Sample/QLabel: \"Verbindungseinstellungen\""));
        QVERIFY(clipped[2].contains("\"Abbrechen\""));
    }

    void noCaptionIsCutOffInGerman() {
        AppRig rig;
        TFTesseraFirmWare& w = start_in_german(rig, "1");
        QCOMPARE(rig.state.msg(15), std::string("Neue Konfiguration"));
        QVERIFY(rig.state.project_active());

        QStringList clipped = clipped_on_every_page(&w);
        const QList<QDialog*> dialogs = w.findChildren<QDialog*>();
        QVERIFY(dialogs.size() >= 4);
        for (QDialog* d : dialogs) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            clipped << clipped_on_every_page(d);
            d->hide();
        }
        rig.prompter.clear();
        for (const QString& line : clipped) qWarning().noquote() << line;
        QVERIFY2(clipped.isEmpty(), qPrintable(QString::number(clipped.size()) + " captions are cut off"));
        w.close();
    }

    // The topic editor's column headers in German: each column at least as wide as its
    // caption with the header's margins ("Bei Änderung" and "Auf Befehl" are the longest
    // beside their narrow check boxes), and never narrower than its own width.
    void topicEditorColumnHeadersAreNotCutInGerman() {
        AppRig rig;
        start_in_german(rig, "0");
        TFMQTT_Set_Topic& editor = rig.app->topic_editor();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QStringList cut;
        QStringList captions;
        for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
            gui::EditGridView& view = editor.grid_view(kind);
            const GridModel& grid = view.grid_model().grid();
            QHeaderView* header = view.horizontalHeader();
            const QFontMetrics metrics(header->font());
            const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (const std::size_t c : grid.shown_data_columns()) {
                const int section = static_cast<int>(c);
                const QString caption = view.model()->headerData(section, Qt::Horizontal).toString();
                captions << caption;
                const int needed = metrics.horizontalAdvance(caption) + margins;
                if (view.columnWidth(section) < needed || view.columnWidth(section) < grid.column(c).width) {
                    cut << QString("%1: %2 px for %3 px").arg(caption).arg(view.columnWidth(section)).arg(needed);
                }
            }
        }
        QVERIFY(captions.contains(QString::fromUtf8("Bei Änderung")));
        QVERIFY(captions.contains(QString::fromUtf8("Auf Befehl")));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        click(&editor, "Btn_Cancel");
    }

    // The settings dialog in German for every device type and Wi-Fi mode, with TLS, the will
    // and the connection message on and every panel open: rows that a new project hides are
    // measured too.
    void settingsDialogFitsInGermanInEveryMode_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("wifi_type");
        QTest::addColumn<QString>("wifi_security");
        QTest::addColumn<QString>("shown");  // a control only this mode shows
        QTest::newRow("cable only") << "0" << "0" << "0" << "E_TLS_Client_Cert_Key_Pass";
        QTest::newRow("Wi-Fi access point, WPA2") << "1" << "0" << "2" << "E_WiFi2_Lease_Time";
        QTest::newRow("Wi-Fi station, unsecured") << "1" << "1" << "0" << "E_WiFi2_IP2_IP1";
        QTest::newRow("mobile connection") << "2" << "0" << "0" << "E_GSM_GPRS_UserName";
    }
    void settingsDialogFitsInGermanInEveryMode() {
        QFETCH(QString, device);
        QFETCH(QString, wifi_type);
        QFETCH(QString, wifi_security);
        QFETCH(QString, shown);
        AppRig rig;
        start_in_german(rig, "0");
        TParGenSettings settings = TParGenSettings::new_project();
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, std::string>>{
                 {"Select_Device", device.toStdString()}, {"WiFi_Type", wifi_type.toStdString()},
                 {"WiFi_Secure_Type", wifi_security.toStdString()}, {"WiFi_EN_DHCP", wifi_type == "1" ? "0" : "1"},
                 {"TLS_Enable", "1"}, {"TLS_En_Server_Auth", "1"}, {"TLS_En_Client_Auth", "1"},
                 {"MQTT_WillFlag", "1"}, {"MQTT_PublishTopicConnection", "1"},
                 {"GSM_GPRS_AUTHTYPE", "PAP or CHAP"}}) {
            settings.set_text(key, value);
        }
        save_pargen_file(rig.state.ParGen_File, settings);
        TFParGen& dialog = rig.app->par_gen_dialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (gui::CategoryPanel* panel : dialog.findChildren<gui::CategoryPanel*>()) panel->set_expanded(true);
        QCoreApplication::sendPostedEvents();
        QWidget* mode_control = dialog.findChild<QWidget*>(shown);
        QVERIFY(mode_control != nullptr && mode_control->isVisible());

        QStringList clipped = clipped_captions(&dialog);
        for (const QString& line : clipped) qWarning().noquote() << line;
        QVERIFY2(clipped.isEmpty(), qPrintable(QString::number(clipped.size()) + " captions are cut off"));
        rig.prompter.clear();
        dialog.close();
    }

    // The main window's layouts make room for a translation far longer than the English
    // texts, with and without a project, and with the update link shown.
    void mainWindowFitsALongTranslation_data() {
        QTest::addColumn<QString>("project");
        QTest::newRow("no project") << QString();
        QTest::newRow("project open") << QStringLiteral("Kesselhaus_Nord_Anlage_2");
    }
    void mainWindowFitsALongTranslation() {
        QFETCH(QString, project);
        AppRig rig;
        fs::create_directories(rig.home / "LANGUAGE");
        const std::string long_texts = with_long_main_window_texts(
            read_bytes(fs::path(TESSERA_SOURCE_DIR) / "share" / "LANGUAGE" / "Deutsch.lng"));
        QVERIFY(!long_texts.empty());
        write_bytes(rig.home / "LANGUAGE" / "Lang.lng", long_texts);
        if (!project.isEmpty()) fs::create_directories(rig.home / "PROJECTS" / project.toStdString() / "bin");
        write_bytes(rig.home / "Tessera.xml", settings_xml(project.toStdString(), "Lang", "0", "0"));
        TFTesseraFirmWare& w = rig.start();
        QCOMPARE(rig.state.msg(15), std::string("Vollständig neue Konfiguration"));
        QCOMPARE(rig.state.project_active(), !project.isEmpty());
        w.Update_Check_Done(true);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.findChild<QLabel*>("LL_Update")->isVisible());
        QCOMPARE(w.size(), QSize(694, 396));

        QStringList clipped = clipped_captions(&w) + outside_the_window(&w);
        for (const QString& line : clipped) qWarning().noquote() << line;
        QVERIFY2(clipped.isEmpty(), qPrintable(QString::number(clipped.size()) + " captions are cut off"));
        rig.prompter.clear();
        w.close();
    }
};

QTEST_MAIN(GermanCaptionsTest)
#include "german_captions_test.moc"
