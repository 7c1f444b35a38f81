// The communication settings dialog on its own (and once through the main window): texts and
// names, layout, the "." key, loading, checking and saving ParGen.xml.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/project_store.h"
#include "app/startup.h"
#include "pargen/damaged_copy.h"
#include "broker/gui/settings_dialog_tools.h"
#include "pargen/gui/par_gen_dialog.h"
#include "pargen/par_gen_layout.h"
#include "pargen/par_gen_rows.h"
#include "pargen/pargen_file.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "support/gui/gui_test_support.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "widgets/category_panel.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;
using pargen::kRows;
using pargen::RowKind;

namespace {

// A program folder with an active project "Line 1" and the dialog over it.
struct ParGenRig {
    ProgramFolder home;
    AppState state;
    QtRecordingPrompter prompter;
    std::unique_ptr<TFParGen> dialog;

    ParGenRig() {
        Form_Create(state, home.path());
        create_new_project(state, "Line 1");
        dialog = std::make_unique<TFParGen>(state, prompter);
        attach_to_settings_dialog(*dialog, state, prompter);
    }

    template <class T>
    T* find(const char* name) const {
        T* w = child<T>(dialog.get(), name);
        if (w == nullptr) qWarning("no control %s", name);
        return w;
    }
    template <class T>
    T* find(const std::string& name) const { return find<T>(name.c_str()); }
    QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
    QCheckBox* box(const char* name) const { return find<QCheckBox>(name); }
    QComboBox* list(const char* name) const { return find<QComboBox>(name); }
    gui::CategoryPanel* panel(const char* name) const { return find<gui::CategoryPanel>(name); }
    QString msg(int index) const { return QString::fromStdString(state.msg(index)); }

    // Shows the dialog as the active window, so the keyboard reaches its focus.
    void open() {
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }
    // Ends a test that typed something: the question of Cancel, if it comes, is answered Yes.
    void close_discarding() {
        prompter.answer_next(true);
        dialog->close();
        QVERIFY(!dialog->isVisible());
    }
    void click_ok() { QTest::mouseClick(find<QPushButton>("Btn_OK"), Qt::LeftButton); }
    fs::path file() const { return state.ParGen_File; }
    // Types keys where the keyboard focus is, as a user would.
    static void type(const QString& keys) {
        for (const QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
};

TParGenSettings busy_settings() {
    TParGenSettings s;
    s.set_text("Select_Device", "1");
    s.set_text("Eth_Conn_Device_Name", "press-line-1");
    s.set_text("MQTT_Server_URL", "127.0.0.1");
    s.set_text("MQTT_WillFlag", "1");
    s.set_text("MQTT_Will_QoS", "2");
    s.set_text("MQTT_Password", "p<&>\r\nsecond line");
    s.set_text("MQTT_ASync_Send_Time", "25");  // no control: must survive
    s.set_text("MQTT_Reprogram_Topic", "kept/topic");
    s.set_text("TLS_Enable", "1");
    s.set_text("TLS_En_Server_Auth", "1");
    s.set_text("TLS_En_Client_Auth", "1");
    s.set_text("TLS_Server_Auth_Certificate", "-----BEGIN CERTIFICATE-----\r\nMIIB\r\n-----END CERTIFICATE-----\r\n");
    s.set_text("TLS_Client_Auth_Certificate", "-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----");
    s.set_text("TLS_Client_Auth_Key", "-----BEGIN PRIVATE KEY-----\nMIIE\u00a0x\n-----END PRIVATE KEY-----\n");
    s.set_text("WiFi_Type", "1");
    s.set_text("WiFi_Channel", "11");
    s.set_text("NTP_Poll_Time", "3600");
    s.set_text("GSM_GPRS_AUTHTYPE", "PAP or CHAP");
    s.set_text("Eth_Conn_Primary_DNS1", "");  // DNS not enabled: not checked, kept as typed
    return s;
}

}  // namespace

class ParGenDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void opensAtItsSizeAndKeepsItsWidth() {
        ParGenRig rig;
        TFParGen& d = *rig.dialog;
        d.show();
        QCOMPARE(d.size(), QSize(460, 700));
        d.resize(640, 820);
        QTRY_COMPARE(d.width(), 460);
        QCOMPARE(d.height(), 820);
        d.resize(300, 500);
        QTRY_COMPARE(d.width(), 460);
        d.close();
    }

    void everyControlHasItsNameCaptionAndHint() {
        ParGenRig rig;
        TFParGen& d = *rig.dialog;
        d.show();
        QCOMPARE(d.windowTitle(), rig.msg(400));
        QCOMPARE(rig.find<QLabel>("L_SW_Code")->text(), QString("CFG2093"));
        QCOMPARE(rig.find<QLabel>("L_SW_Desc")->text(), rig.msg(401));
        QCOMPARE(rig.find<QPushButton>("Btn_OK")->text(), rig.msg(402));
        QCOMPARE(rig.find<QPushButton>("Btn_OK")->toolTip(), rig.msg(404) + " (Ctrl+Return)");
        QCOMPARE(rig.find<QPushButton>("Btn_Cancel")->text(), rig.msg(403));
        QCOMPARE(rig.find<QPushButton>("Btn_Cancel")->toolTip(), rig.msg(405) + " (Esc)");
        QVERIFY(rig.find<QScrollArea>("CPG"));

        // The nine panels, numbered, top to bottom.
        int previous_top = -1;
        for (std::size_t p = 0; p < pargen::kPanels.size(); ++p) {
            const auto& spec = pargen::kPanels[p];
            gui::CategoryPanel* panel = rig.find<gui::CategoryPanel>(std::string(spec.name));
            QVERIFY(panel);
            QCOMPARE(panel->caption(), QString("%1. %2").arg(p + 1).arg(rig.msg(spec.caption)));
            QVERIFY(panel->y() > previous_top);
            previous_top = panel->y();
        }

        // Tab runs through the panels in their order, each header before its rows, then to
        // the buttons.
        QStringList headers;
        QWidget* w = rig.panel("CP_Select_Device")->header();
        for (int steps = 0; steps < 400 && w != rig.find<QPushButton>("Btn_OK"); ++steps) {
            if (w->objectName() == "Header") headers << w->parentWidget()->objectName();
            w = w->nextInFocusChain();
        }
        QCOMPARE(headers, QStringList({"CP_Select_Device", "CP_Ethernet_Connection", "CP_EtherNetIP", "CP_MQTT",
                                       "CP_Ethernet", "CP_TLS", "CP_NTP", "CP_WiFi2", "CP_GSM_GPRS"}));
        QCOMPARE(rig.find<QPushButton>("Btn_OK")->nextInFocusChain(), rig.find<QPushButton>("Btn_Cancel"));
        // The group itself is no stop; the last stop of the panels leads to the buttons.
        QCOMPARE(rig.find<QScrollArea>("CPG")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(rig.find<QPushButton>("Btn_Test_Connection")->nextInFocusChain(), rig.find<QPushButton>("Btn_OK"));
        QCOMPARE(rig.panel("CP_Select_Device")->header()->nextInFocusChain(), rig.list("CB_Select_Device_Device"));

        for (const pargen::RowSpec& row : kRows) {
            const QString caption = rig.msg(row.caption);
            const std::string name(row.name);
            switch (row.kind) {
                case RowKind::Heading:
                    QVERIFY(rig.find<QLabel>(name)->text().startsWith(caption));
                    continue;
                case RowKind::CheckBox:
                    QCOMPARE(rig.find<QCheckBox>(name)->text(), caption);
                    QCOMPARE(rig.find<QCheckBox>(name)->toolTip(), rig.msg(row.hint));
                    continue;
                case RowKind::GatewayOctets:
                    QCOMPARE(rig.find<QCheckBox>(std::string(row.check_box))->text(), caption);
                    QCOMPARE(rig.find<QCheckBox>(std::string(row.check_box))->toolTip(), rig.msg(row.check_hint));
                    break;
                default:
                    break;
            }
            const bool octets = row.kind == RowKind::Octets || row.kind == RowKind::GatewayOctets;
            const auto names = octets ? pargen::octet_controls(row) : std::array<std::string, 4>{name};
            for (int n = 0; n < (octets ? 4 : 1); ++n) {
                QWidget* input = rig.find<QWidget>(names[n]);
                QVERIFY2(input, names[n].c_str());
                QCOMPARE(input->accessibleName(),
                         octets ? QString("%1, part %2 of 4").arg(caption).arg(n + 1) : caption);
                const QString hint = rig.msg(row.hint + n);
                QString tip = hint.trimmed().isEmpty() ? QString() : hint;
                // A list shows its whole choice first, as it may be wider than the list.
                if (auto* list = qobject_cast<QComboBox*>(input); list && !list->currentText().isEmpty()) {
                    tip = tip.isEmpty() ? list->currentText() : list->currentText() + "\n" + tip;
                }
                QCOMPARE(input->toolTip(), tip);
            }
        }

        // Lists: fixed items, and the items of the message table on their first item.
        QCOMPARE(rig.list("CB_Select_Device_Device")->itemText(0), QString("Only Ethernet Cable "));
        QCOMPARE(rig.list("CB_GSM_GPRS_AuthType")->count(), 4);
        QCOMPARE(rig.list("CB_WiFi2_Max_Client")->itemText(9), QString("10"));
        QCOMPARE(rig.list("CB_WiFi2_Channel")->count(), 12);
        QCOMPARE(rig.list("CB_WiFi2_Channel")->itemText(0), rig.msg(5167));
        QCOMPARE(rig.list("CB_WiFi2_Secure_Type")->itemText(3), rig.msg(5148));
        QCOMPARE(rig.list("CB_WiFi2_Type")->itemText(1), rig.msg(5104));
        QVERIFY(!rig.edit("E_EtherNetIP_TunnelPort")->isEnabled());
        d.close();
    }

    void dotsMoveAlongTheChainAndAWholeAddressFillsFourFields() {
        ParGenRig rig;
        rig.open();
        rig.edit("E_Ethernet_IP1")->setFocus();
        rig.edit("E_Ethernet_IP1")->selectAll();
        ParGenRig::type("192.168.0.1");
        QCOMPARE(rig.edit("E_Ethernet_IP1")->text(), QString("192"));
        QCOMPARE(rig.edit("E_Ethernet_IP2")->text(), QString("168"));
        QCOMPARE(rig.edit("E_Ethernet_IP3")->text(), QString("0"));
        QCOMPARE(rig.edit("E_Ethernet_IP4")->text(), QString("1"));
        ParGenRig::type(".");
        QCOMPARE(QApplication::focusWidget(), rig.edit("E_Ethernet_SM1"));
        QVERIFY(rig.edit("E_Ethernet_SM1")->hasSelectedText());

        // The last field of a chain swallows the dot and keeps the focus.
        rig.edit("E_Ethernet_GAT4")->setFocus();
        ParGenRig::type(".");
        QCOMPARE(QApplication::focusWidget(), rig.edit("E_Ethernet_GAT4"));
        QCOMPARE(rig.edit("E_Ethernet_GAT4")->text(), QString("1"));

        // A successor that cannot take the focus leaves the focus where it is; the dot is
        // still swallowed.
        rig.edit("E_Ethernet_GAT1")->setEnabled(false);
        rig.edit("E_Ethernet_SM4")->setFocus();
        ParGenRig::type(".");
        QCOMPARE(QApplication::focusWidget(), rig.edit("E_Ethernet_SM4"));
        QCOMPARE(rig.edit("E_Ethernet_SM4")->text(), QString("0"));

        // A whole address pasted into the first field of four fills them all.
        QApplication::clipboard()->setText(QStringLiteral("10.20.30.40"));
        QLineEdit* dns = rig.edit("E_EthConn_Pri_DNS_IP1");
        dns->setFocus();
        dns->selectAll();
        dns->paste();
        QCOMPARE(dns->text(), QString("10"));
        QCOMPARE(rig.edit("E_EthConn_Pri_DNS_IP4")->text(), QString("40"));
        // Not a whole address: kept as typed, for the checks to refuse.
        QApplication::clipboard()->setText(QStringLiteral("10.20.30"));
        dns->selectAll();
        dns->paste();
        QCOMPARE(dns->text(), QString("10.20.30"));
        // A dot in a field that has no chain is an ordinary character.
        QTest::keyClicks(rig.edit("E_NTP_Server_URL"), "pool.ntp.org");
        QCOMPARE(rig.edit("E_NTP_Server_URL")->text(), QString("pool.ntp.org"));
        rig.close_discarding();
    }

    void okShowsOnlyTheFirstFailingCheckAndWritesNothingUntilAllPass() {
        ParGenRig rig;
        rig.open();
        const auto before = rig.home.tree();
        // Enter in a field confirms, as OK does; the check moves no focus.
        QLineEdit* ip1 = rig.edit("E_Ethernet_IP1");
        ip1->setText("256");
        ip1->setFocus();
        QTest::keyClick(ip1, Qt::Key_Return);
        QCOMPARE(rig.prompter.errors(), QStringList{rig.msg(576)});
        QCOMPARE(rig.home.tree(), before);
        QVERIFY(rig.dialog->isVisible());
        QCOMPARE(QApplication::focusWidget(), ip1);
        QCOMPARE(rig.edit("E_Ethernet_IP1")->text(), QString("256"));

        // A new project has no poll time: refused with 618 once the address is right.
        rig.prompter.clear();
        rig.edit("E_Ethernet_IP1")->setText("192");
        rig.click_ok();
        QCOMPARE(rig.prompter.errors(), QStringList{rig.msg(618)});
        rig.prompter.clear();
        rig.edit("E_NTP_Poll_Time")->setText("60");
        rig.edit("E_EtherNetIP_NByte_In")->setText("497");
        rig.click_ok();
        QCOMPARE(rig.prompter.errors(), QStringList{rig.msg(1910) + "496"});
        QCOMPARE(rig.home.tree(), before);

        rig.prompter.clear();
        rig.edit("E_EtherNetIP_NByte_In")->setText("496");
        rig.click_ok();
        QVERIFY(rig.prompter.shown().empty());
        QVERIFY(!rig.dialog->isVisible());
        QCOMPARE(load_pargen_file(rig.file()).text("NTP_Poll_Time"), std::string("60"));
    }

    void cancelEscapeAndTheCloseBoxAskBeforeAnEditIsLostAndWriteNothing() {
        ParGenRig rig;
        write_bytes(rig.file(), pargen_file_text(busy_settings()));
        const auto before = rig.home.tree();
        const std::string bytes = read_bytes(rig.file());
        const std::vector<std::pair<const char*, std::function<void()>>> ways = {
            {"Cancel", [&] { QTest::mouseClick(rig.find<QPushButton>("Btn_Cancel"), Qt::LeftButton); }},
            {"Escape", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
            {"close box", [&] { rig.dialog->close(); }},
        };
        for (const auto& [way, press] : ways) {
            // Nothing edited, or an edit taken back: it closes at once.
            rig.open();
            rig.edit("E_EthConn_Device_Name")->setText("changed");
            rig.edit("E_EthConn_Device_Name")->setText("press-line-1");
            press();
            QVERIFY2(!rig.dialog->isVisible(), way);
            QVERIFY2(rig.prompter.shown().empty(), way);

            // An edit: the question, with No as its default; No keeps the dialog and the edit.
            rig.open();
            rig.list("CB_MQTT_Will_QoS")->setCurrentIndex(0);
            rig.prompter.answer_next(false);
            press();
            QVERIFY2(rig.dialog->isVisible(), way);
            QCOMPARE(rig.prompter.texts(), QStringList{rig.msg(1680)});
            QVERIFY(rig.prompter.shown().front().default_no);
            QCOMPARE(rig.list("CB_MQTT_Will_QoS")->currentIndex(), 0);

            // Yes: closed, nothing written, and the next opening shows the file again.
            rig.prompter.answer_next(true);
            press();
            QVERIFY2(!rig.dialog->isVisible(), way);
            QCOMPARE(rig.prompter.texts().size(), 2);
            QCOMPARE(rig.home.tree(), before);
            QCOMPARE(read_bytes(rig.file()), bytes);
            rig.open();
            QCOMPARE(rig.list("CB_MQTT_Will_QoS")->currentIndex(), 2);
            rig.dialog->close();
            rig.prompter.clear();
        }
    }

    void loadThenOkWritesTheFileBackByteForByte() {
        ParGenRig rig;
        const TParGenSettings settings = busy_settings();
        const std::string bytes = pargen_file_text(settings);
        write_bytes(rig.file(), bytes);
        rig.open();
        QCOMPARE(rig.dialog->values(), settings);
        rig.click_ok();
        QVERIFY(rig.prompter.shown().empty());
        QCOMPARE(read_bytes(rig.file()), bytes);
        // Text the file brought in beyond a typing limit is not cut.
        TParGenSettings long_name = settings;
        long_name.set_text("Eth_Conn_Device_Name", std::string(40, 'n'));
        write_bytes(rig.file(), pargen_file_text(long_name));
        rig.open();
        rig.click_ok();
        QCOMPARE(load_pargen_file(rig.file()).text("Eth_Conn_Device_Name"), std::string(40, 'n'));
    }

    void aDamagedFileOpensWithNewProjectValuesAndIsKeptBesideOnOk() {
        ParGenRig rig;
        // An earlier opening of another project showed other values.
        write_bytes(rig.file(), pargen_file_text(busy_settings()));
        rig.open();
        rig.dialog->close();

        create_new_project(rig.state, "Line 2");
        const std::string damaged = "<Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time><oops></Par_Gen>";
        write_bytes(rig.file(), damaged);
        rig.open();
        QTRY_COMPARE(rig.prompter.errors().size(), 1);
        const QString text = rig.prompter.errors().front();
        QVERIFY2(text.contains(QString::fromStdString(rig.file().string())), qPrintable(text));
        QVERIFY(text.contains(rig.msg(406)));
        QVERIFY(text.contains(rig.msg(407)));
        QVERIFY(rig.dialog->isVisible());
        QCOMPARE(rig.dialog->values(), TParGenSettings::new_project());
        QCOMPARE(rig.edit("E_EthConn_Device_Name")->text(), QString());

        rig.prompter.clear();
        rig.edit("E_NTP_Poll_Time")->setText("30");
        rig.click_ok();
        QVERIFY(rig.prompter.shown().empty());
        QCOMPARE(read_bytes(damaged_copy_path(rig.file())), damaged);
        QCOMPARE(load_pargen_file(rig.file()).text("NTP_Poll_Time"), std::string("30"));

        // The next save over a sound file keeps no copy.
        fs::remove(damaged_copy_path(rig.file()));
        rig.open();
        rig.click_ok();
        QVERIFY(!fs::exists(damaged_copy_path(rig.file())));
    }

    void aFileThatCannotBeWrittenKeepsTheDialogOpen() {
        ParGenRig rig;
        rig.open();
        rig.edit("E_NTP_Poll_Time")->setText("30");
        fs::remove_all(rig.state.Project_Folder);  // the project folder went away
        rig.click_ok();
        QCOMPARE(rig.prompter.errors().size(), 1);
        QVERIFY(rig.dialog->isVisible());
        QCOMPARE(rig.edit("E_NTP_Poll_Time")->text(), QString("30"));
        rig.close_discarding();
    }

    void layoutPassesFollowTheChoicesAndOnlyThem() {
        ParGenRig rig;
        rig.open();
        TFParGen& d = *rig.dialog;
        gui::CategoryPanel* wifi = rig.panel("CP_WiFi2");
        gui::CategoryPanel* gsm = rig.panel("CP_GSM_GPRS");
        QVERIFY(!wifi->is_expanded() && !wifi->isEnabled());
        QVERIFY(!gsm->is_expanded() && !gsm->isEnabled());
        QVERIFY(!rig.box("CB_EthConn_En_DHCP_WiFi")->isEnabled());

        rig.list("CB_Select_Device_Device")->setCurrentIndex(2);
        QVERIFY(gsm->is_expanded() && gsm->isEnabled());
        QVERIFY(!wifi->is_expanded() && !wifi->isEnabled());
        rig.list("CB_Select_Device_Device")->setCurrentIndex(1);
        QVERIFY(wifi->is_expanded() && wifi->isEnabled());
        QVERIFY(rig.box("CB_EthConn_En_DHCP_WiFi")->isEnabled());

        // Collapsed by hand, panel 8 comes back with the next pass.
        QTest::mouseClick(wifi->header(), Qt::LeftButton);
        QVERIFY(!wifi->is_expanded());
        rig.box("CB_MQTT_WillFlag")->click();
        QVERIFY(wifi->is_expanded());
        QVERIFY(rig.edit("E_MQTT_Will_TopicName")->isVisibleTo(&d));

        // Cable DHCP greys panels 3 and 5 together.
        rig.box("CB_EthConn_En_DHCP_Cable")->click();
        for (const char* name : {"E_EtherNetIP_IP1", "E_EtherNetIP_SM4", "E_EtherNetIP_GAT2", "E_Ethernet_IP3",
                                 "E_Ethernet_SM1", "E_Ethernet_GAT4"}) {
            QVERIFY2(!rig.edit(name)->isEnabled(), name);
        }
        QVERIFY(!rig.box("CB_EtherNetIP_GAT")->isEnabled());
        QVERIFY(!rig.box("CB_Ethernet_En_GAT")->isEnabled());
        QVERIFY(rig.edit("E_EtherNetIP_NByte_In")->isEnabled());
        rig.box("CB_EthConn_En_DHCP_Cable")->click();
        QVERIFY(rig.edit("E_Ethernet_GAT4")->isEnabled());

        // TLS: one row, then seven.
        gui::CategoryPanel* tls = rig.panel("CP_TLS");
        const int closed = tls->height();
        QVERIFY(!rig.box("CB_TLS_En_Server_Auth")->isVisibleTo(&d));
        for (const char* name : {"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth"}) {
            rig.box(name)->click();
        }
        QVERIFY(rig.find<QPlainTextEdit>("E_TLS_Client_Cert_Key")->isVisibleTo(&d));
        QVERIFY(tls->height() > closed);

        // Station mode: the headings name the services.
        rig.list("CB_WiFi2_Type")->setCurrentIndex(1);
        QCOMPARE(rig.find<QLabel>("L_WiFi2_IP1")->text(), rig.msg(5105) + " - EtherNet/IP Slave");
        QCOMPARE(rig.find<QLabel>("L_WiFi2_IP2")->text(), rig.msg(5122) + " - MQTT");
        QVERIFY(rig.edit("E_WiFi2_IP2_IP1")->isVisible());
        QVERIFY(!rig.list("CB_WiFi2_Channel")->isVisible());
        rig.list("CB_WiFi2_Type")->setCurrentIndex(0);
        QVERIFY(!rig.edit("E_WiFi2_Password")->isVisible());  // "Unsecured"

        // Typing, a list without a rule, and collapsing run no pass; expanding MQTT does.
        const int passes = d.layout_passes();
        QTest::keyClicks(rig.edit("E_MQTT_Server"), "broker");
        rig.list("CB_MQTT_Will_QoS")->setCurrentIndex(2);
        rig.box("CB_MQTT_Clean_Session")->click();
        gui::CategoryPanel* mqtt = rig.panel("CP_MQTT");
        QTest::mouseClick(mqtt->header(), Qt::LeftButton);
        QCOMPARE(d.layout_passes(), passes);
        QTest::mouseClick(mqtt->header(), Qt::LeftButton);
        QCOMPARE(d.layout_passes(), passes + 1);
        rig.close_discarding();
    }

    // Rows sit 28 pixels apart from 4 below their panel's header, a multi-line row taking
    // units of the pitch; a panel closes 12 pixels below its last shown row, so a hidden row
    // gives its place back (the TLS panel: 64 pixels with its one row).
    void rowsKeepTheirPitchAndPanelsFitTheirShownRows() {
        ParGenRig rig;
        rig.open();
        TFParGen& d = *rig.dialog;
        rig.list("CB_Select_Device_Device")->setCurrentIndex(1);
        gui::CategoryPanel* tls = rig.panel("CP_TLS");
        QCOMPARE(tls->height(), 64);
        const auto check_panels = [&] {
            for (const pargen::PanelSpec& spec : pargen::kPanels) {
                gui::CategoryPanel* panel = rig.panel(std::string(spec.name).c_str());
                if (!panel->is_expanded()) continue;
                int top = 4;
                int shown = 0;
                for (const pargen::RowId id : pargen::shown_rows(d.layout(), spec.id)) {
                    auto* box = rig.find<QWidget>("P_Row_" + std::string(id.spec().name));
                    QVERIFY2(box->isVisibleTo(&d), id.spec().name.data());
                    QCOMPARE(box->mapTo(panel, QPoint(0, 0)).y(), panel->header_height() + top);
                    QCOMPARE(box->height(), id.spec().units * 28 - 4);
                    QCOMPARE(box->width(), panel->content()->width());
                    top += id.spec().units * 28;
                    ++shown;
                }
                QVERIFY2(shown > 0, spec.name.data());
                QCOMPARE(panel->height(), panel->header_height() + top - 4 + 12);
            }
        };
        check_panels();
        const int mqtt_closed = rig.panel("CP_MQTT")->height();
        for (const char* name : {"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth",
                                 "CB_MQTT_WillFlag", "CB_MQTT_PublishTopicConnection"}) {
            rig.box(name)->click();
        }
        rig.list("CB_WiFi2_Type")->setCurrentIndex(1);
        QTRY_VERIFY(rig.find<QWidget>("P_Row_E_TLS_Client_Cert_Key")->isVisible());
        check_panels();
        // Seven rows of the will and the connection message.
        QCOMPARE(rig.panel("CP_MQTT")->height(), mqtt_closed + 7 * 28);
        QCOMPARE(d.width(), 460);
        rig.close_discarding();
    }

    void theWheelOverTheGroupScrollsItNeverAList() {
        ParGenRig rig;
        rig.open();
        QComboBox* device = rig.list("CB_Select_Device_Device");
        QScrollBar* bar = rig.find<QScrollArea>("CPG")->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        const QPoint at(10, 10);
        QWheelEvent down(QPointF(at), QPointF(device->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(device, &down);
        QCOMPARE(device->currentIndex(), 0);
        QCOMPARE(bar->value(), QApplication::wheelScrollLines() * bar->singleStep());
        rig.close_discarding();
    }

    void typingLimitsAndMultiLineTextsKeepWhatIsPasted() {
        ParGenRig rig;
        rig.open();
        rig.list("CB_Select_Device_Device")->setCurrentIndex(1);
        rig.list("CB_WiFi2_Secure_Type")->setCurrentIndex(1);
        QTest::keyClicks(rig.edit("E_WiFi2_SSID"), QString(40, 's'));
        QCOMPARE(rig.edit("E_WiFi2_SSID")->text().size(), 32);
        QTest::keyClicks(rig.edit("E_WiFi2_Password"), QString(70, 'p'));
        QCOMPARE(rig.edit("E_WiFi2_Password")->text().size(), 64);
        rig.list("CB_Select_Device_Device")->setCurrentIndex(2);
        QTest::keyClicks(rig.edit("E_GSM_GPRS_PIN"), "12a34");
        QCOMPARE(rig.edit("E_GSM_GPRS_PIN")->text(), QString("1234"));
        // Typing over a selection whose last character is the first one typed ("1883", then 3):
        // every later key follows it.
        rig.edit("E_MQTT_Server_Port")->setText("1883");
        rig.edit("E_MQTT_Server_Port")->selectAll();
        QTest::keyClicks(rig.edit("E_MQTT_Server_Port"), "38713");
        QCOMPARE(rig.edit("E_MQTT_Server_Port")->text(), QString("38713"));

        // A PEM block pasted with CR LF comes back with CR LF; lines typed later follow it.
        auto* cert = rig.find<QPlainTextEdit>("E_TLS_Server_Cert");
        const QString pem = "-----BEGIN CERTIFICATE-----\r\nMIIB\u00a0AA\r\n-----END CERTIFICATE-----\r\n";
        QApplication::clipboard()->setText(pem);
        cert->setFocus();
        cert->paste();
        QCOMPARE(QString::fromStdString(rig.dialog->values().text("TLS_Server_Auth_Certificate")), pem);
        cert->moveCursor(QTextCursor::End);
        QTest::keyClicks(cert, "x");
        QTest::keyClick(cert, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(rig.dialog->values().text("TLS_Server_Auth_Certificate")), pem + "x\r\n");
        rig.close_discarding();
    }

    // Single-line fields hold one line: a copied line loses its line break, a text with a
    // break inside is refused with a note, a paste over a typing limit is cut and says so, and
    // nothing is cut at the edit control's default 32767 characters.
    void singleLineFieldsTakeOneLineAndSayWhatTheyCut() {
        ParGenRig rig;
        rig.open();
        QLineEdit* server = rig.edit("E_MQTT_Server");
        const QString server_hint = rig.msg(430).trimmed();
        const auto paste = [](QLineEdit* edit, const QString& text) {
            QApplication::clipboard()->setText(text);
            edit->setFocus();
            edit->selectAll();
            edit->paste();
        };
        paste(server, "broker.example\r\n");
        QCOMPARE(server->text(), QString("broker.example"));
        paste(server, "broker\r\n.example");
        QCOMPARE(server->text(), QString("broker.example"));
        QVERIFY2(server->toolTip().contains(rig.msg(1400)), qPrintable(server->toolTip()));
        QVERIFY(server->toolTip().startsWith(server_hint));
        // The next edit that is taken whole clears the note.
        QTest::keyClicks(server, "x");
        QVERIFY(!server->toolTip().contains(rig.msg(1400)));

        QLineEdit* host = rig.edit("E_EthConn_Device_Name");
        paste(host, QString(40, 'h'));
        QCOMPARE(host->text(), QString(31, 'h'));
        QVERIFY(host->toolTip().contains(rig.msg(1402).replace("%1", "31")));

        const QString huge(40000, 'c');
        paste(rig.edit("E_MQTT_Client_ID"), huge);
        QCOMPARE(rig.edit("E_MQTT_Client_ID")->text(), huge);
        QCOMPARE(QString::fromStdString(rig.dialog->values().text("MQTT_Client_ID")), huge);
        rig.close_discarding();
    }

    // A value the file brings that a field would not take is kept whole and reported.
    void loadedValuesOverALimitAreKeptAndReported() {
        ParGenRig rig;
        TParGenSettings s = TParGenSettings::new_project();
        const std::string long_name(40, 'n');
        const std::string long_id(40000, 'i');
        s.set_text("Eth_Conn_Device_Name", long_name);
        s.set_text("MQTT_Client_ID", long_id);
        s.set_text("MQTT_Server_URL", "broker.example\r\n");
        save_pargen_file(rig.file(), s);
        rig.open();
        QTRY_COMPARE(rig.prompter.shown().size(), std::size_t{1});
        const QString warning = QString::fromStdString(rig.prompter.shown()[0].text);
        QVERIFY2(warning.startsWith(rig.msg(1417)), qPrintable(warning));
        QVERIFY(warning.contains(rig.msg(4251) + ": " + rig.msg(1404).replace("%1", "40").replace("%2", "31")));
        QVERIFY(warning.contains(rig.msg(429) + ": " + rig.msg(1405).replace("%1", "U+000D")));
        QCOMPARE(rig.edit("E_EthConn_Device_Name")->text().toStdString(), long_name);
        QVERIFY(rig.edit("E_EthConn_Device_Name")->toolTip().contains(rig.msg(1404).replace("%1", "40").replace("%2", "31")));
        QCOMPARE(rig.dialog->values().text("MQTT_Client_ID"), long_id);
        QCOMPARE(rig.dialog->values().text("Eth_Conn_Device_Name"), long_name);
        rig.close_discarding();
    }

    // The device type list keeps its width; its open list shows every item whole and the field
    // shows the whole choice as its hint.
    void listsOpenAsWideAsTheirLongestItem() {
        ParGenRig rig;
        rig.open();
        QComboBox* device = rig.list("CB_Select_Device_Device");
        QCOMPARE(device->width(), 238);
        device->setCurrentIndex(2);
        const QFontMetrics metrics(device->view()->font());
        for (int i = 0; i < device->count(); ++i) {
            QVERIFY(device->view()->minimumWidth() > metrics.horizontalAdvance(device->itemText(i)));
        }
        QVERIFY(device->toolTip().startsWith(device->itemText(2)));
        rig.close_discarding();
    }

    // "Load from File..." and a dropped file put a PEM file's text in exactly; the certificate's
    // subject and expiry show under the button; a file that is no text is refused by name.
    void certificatesAndKeysLoadFromFilesExactly() {
        ParGenRig rig;
        rig.open();
        rig.box("CB_TLS_Enable")->click();
        rig.box("CB_TLS_En_Server_Auth")->click();
        rig.box("CB_TLS_En_Client_Auth")->click();
        testing::TempDir dir;
        const testing::Pem pem = testing::make_self_signed({"broker.plant", {}, {}, -1, 30, false});
        std::string crlf;
        for (const char c : pem.certificate) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        write_bytes(dir / "server.crt", crlf);
        write_bytes(dir / "client.key", pem.key);
        write_bytes(dir / "photo.der", std::string("\xff\xd8\xff\x00", 4));

        QString asked;
        rig.dialog->set_file_chooser([&](QWidget*, const QString&, const QString& filter) {
            asked = filter;
            return QString::fromStdString((dir / "server.crt").string());
        });
        auto* load = rig.find<QPushButton>("Btn_TLS_Server_Cert_Load");
        QCOMPARE(load->text(), rig.msg(1407));
        QVERIFY(load->isVisible());
        load->click();
        QCOMPARE(asked, rig.msg(1416));
        QCOMPARE(rig.dialog->values().text("TLS_Server_Auth_Certificate"), crlf);
        const QString info = rig.find<QLabel>("L_TLS_Server_Cert_Info")->text();
        QVERIFY2(info.contains("CN=broker.plant") && info.contains(rig.msg(1410).remove("%1")), qPrintable(info));

        // A file dropped on the key field.
        QWidget* key_view = rig.find<QPlainTextEdit>("E_TLS_Client_Cert_Key")->viewport();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "client.key").string()))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(key_view, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(key_view, &drop);
        QCOMPARE(rig.dialog->values().text("TLS_Client_Auth_Key"), pem.key);

        // Not a text: nothing changes and the error names the file.
        rig.dialog->load_pem_file("E_TLS_Client_Cert", QString::fromStdString((dir / "photo.der").string()));
        QCOMPARE(rig.prompter.errors().size(), 1);
        QVERIFY(rig.prompter.errors()[0].contains("photo.der"));
        QCOMPARE(rig.dialog->values().text("TLS_Client_Auth_Certificate"), std::string());
        rig.close_discarding();
    }

    // Shift+Tab from the first header wraps to the buttons and further up lands on a field
    // far below: the group scrolls so that the field is seen.
    void theFocusedFieldIsScrolledIntoView() {
        ParGenRig rig;
        rig.open();
        QScrollArea* group = rig.find<QScrollArea>("CPG");
        QCOMPARE(group->verticalScrollBar()->value(), 0);
        QLineEdit* poll = rig.edit("E_NTP_Poll_Time");
        QVERIFY(poll != nullptr && poll->isVisible());
        poll->setFocus(Qt::BacktabFocusReason);
        QVERIFY(group->verticalScrollBar()->value() > 0);
        const QPoint top = poll->mapTo(group->viewport(), QPoint(0, 0));
        QVERIFY(top.y() >= 0 && top.y() + poll->height() <= group->viewport()->height());
        rig.close_discarding();
    }
};

// Step 2 through the program as main builds it.
class ParGenStepTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void stepTwoOpensTheDialogOnlyWithAProject() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        QTest::mouseClick(child<QPushButton>(&w, "Btn_Prm_Gen"), Qt::LeftButton);
        QCOMPARE(rig.prompter.errors(), QStringList{rig.msg(18)});
        QVERIFY(!rig.app->par_gen_dialog().isVisible());

        create_new_project(rig.state, "Line 1");
        rig.prompter.clear();
        auto seen = when_modal([&](QWidget* d) {
            QCOMPARE(d->objectName(), QString("TFParGen"));
            QCOMPARE(child<QLineEdit>(d, "E_MQTT_Server_Port")->text(), QString("1883"));
            QTest::mouseClick(child<QPushButton>(d, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&w, "Btn_Prm_Gen"), Qt::LeftButton);
        QVERIFY(*seen);
        QVERIFY(rig.prompter.shown().empty());
        QVERIFY(!fs::exists(rig.state.ParGen_File));
        w.close();
    }

    void aLanguageChangeReachesTheDialog() {
        AppRig rig;
        write_bytes(rig.home / "LANGUAGE" / "Italiano.lng",
                    "STR0400 = Imposta comunicazione\r\nSTR4247 = Seleziona dispositivo\r\n"
                    "STR1872 = Indirizzo IP\r\n");
        TFTesseraFirmWare& w = rig.start();
        std::string language = "Italiano";
        Load_Language(rig.state.messages, rig.state.Language_Folder, language);
        w.Change_Language();
        TFParGen& d = rig.app->par_gen_dialog();
        QCOMPARE(d.windowTitle(), QString("Imposta comunicazione"));
        QCOMPARE(child<gui::CategoryPanel>(&d, "CP_Select_Device")->caption(), QString("1. Seleziona dispositivo"));
        QCOMPARE(child<QLineEdit>(&d, "E_EtherNetIP_IP1")->accessibleName(), QString("Indirizzo IP, part 1 of 4"));
        w.close();
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    {
        ParGenDialogTest t;
        failed |= QTest::qExec(&t, argc, argv);
    }
    {
        ParGenStepTest t;
        failed |= QTest::qExec(&t, argc, argv);
    }
    return failed;
}

#include "par_gen_dialog_test.moc"
