// "Update Device UDP" from the main window, end to end: a new project, both device images
// built and written, the update dialog with the address 127.0.0.1 answered by this machine's
// own loopback, the job file, and the stand-in updater checking the job and its files.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "common/paths.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "support/gui/gui_test_support.h"
#include "update/echo_client.h"
#include "update/gui/boot_dialog.h"
#include "update/updater_handoff.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;

namespace {

std::uint32_t stored_checksum(const std::string& bank1) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(bank1[0x7FC + i])) << (8 * i);
    return v;
}

}  // namespace

class UpdateDeviceTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void updateDeviceRunsFromTheMainWindowToTheUpdater() {
        if (make_system_echo_client()->echo("127.0.0.1").status == EchoOutcome::Status::NotPermitted) {
            QSKIP("ICMP echo is not permitted for this user (neither ping socket nor raw socket)");
        }
        AppRig rig;
        // A portable install: the stand-in updater and the firmware image in the program folder.
        fs::copy_file(TESSERA_BIN_DIR "/Ethernet_Update", updater_program_path(rig.home.path()));
        write_bytes(rig.home / "MASTER" / "Fwimg2093.sim", std::string(1000, '\x5A'));

        TFTesseraFirmWare& w = rig.start();
        TFBoot& boot = rig.app->boot_dialog();

        // Step 1: a new configuration.
        auto created = when_modal([](QWidget* d) {
            QTest::keyClicks(child<QLineEdit>(d, "E_New_Proj"), "Line 1");
            click(d, "Btn_OK");
        });
        click(&w, "Btn_New");
        QVERIFY(*created);
        QVERIFY(rig.state.project_active());

        // Step 4: the images are built, the dialog opens; the user types the address and starts.
        QString status;
        bool dialog_was_boot = false;
        auto updated = when_modal([&](QWidget* d) {
            dialog_was_boot = d == &boot;
            // Typed field by field: the focus moving on "." is the update dialog's own test, and
            // on a loaded machine the window may not be active yet to take keys by focus.
            const char* octets[] = {"127", "0", "0", "1"};
            for (int i = 1; i <= 4; ++i) {
                auto* field = child<QLineEdit>(d, ("E_IP" + std::to_string(i)).c_str());
                field->clear();
                QTest::keyClicks(field, octets[i - 1]);
            }
            click(d, "Btn_Update");
            // The check and the updater run as steps after the click; the dialog stays locked.
            if (!QTest::qWaitFor([&] { return !boot.busy(); }, 30000)) return;
            status = child<QLabel>(d, "L_Updater_Status")->text();
            click(d, "Btn_Cancel");
        });
        click(&w, "Btn_CreateBin");
        QVERIFY(*updated);
        QVERIFY(dialog_was_boot);
        QVERIFY(!boot.isVisible());
        QCOMPARE(rig.prompter.texts(), QStringList());

        // Both banks were written.
        const fs::path bin = rig.state.Project_Folder / "bin";
        const std::string bank1 = read_bytes(bin / "bank1.bin");
        QCOMPARE(bank1.size(), std::size_t(2048));
        QCOMPARE(stored_checksum(bank1), std::uint32_t(3466));  // a project without ParGen.xml
        QVERIFY(fs::file_size(bin / "bank2.bin") >= 213);

        // The job file names them, and the firmware.
        pugi::xml_document job;
        QVERIFY(job.load_file((rig.home / "Ethernet_Update.xml").c_str()));
        const pugi::xml_node root = job.document_element();
        QCOMPARE(std::string(root.child_value("IP_Address_Dev")), std::string("127.0.0.1"));
        QStringList files;
        for (pugi::xml_node op : root.child("Operations").children("Operation")) files << op.child_value("Ope_FileName");
        QCOMPARE(files, (QStringList{QString::fromStdString(path_to_utf8(rig.home / "MASTER" / "Fwimg2093.sim")),
                                     QString::fromStdString(path_to_utf8(bin / "bank1.bin")),
                                     QString::fromStdString(path_to_utf8(bin / "bank2.bin"))}));

        // The stand-in ran, accepted the job and its files, and its exit status is shown.
        QCOMPARE(status, QString("The updater ended with code 0."));
        const std::string log = read_bytes(rig.home / "Ethernet_Update.log");
        QVERIFY2(log.find("The job is valid.") != std::string::npos, log.c_str());
        QVERIFY(log.find("Operation 3 of 3: write the bank 2 image") != std::string::npos);

        // The address is remembered and saved with the settings at exit.
        QCOMPARE(rig.state.settings.Last_IP, std::string("127.0.0.1"));
        w.close();
        QVERIFY(read_bytes(rig.home / "Tessera.xml").find("127.0.0.1") != std::string::npos);
    }

    void aBuildThatFailsOpensNoDialogAndRunsNothing() {
        AppRig rig;
        fs::copy_file(TESSERA_BIN_DIR "/Ethernet_Update", updater_program_path(rig.home.path()));
        TFTesseraFirmWare& w = rig.start();
        auto created = when_modal([](QWidget* d) {
            QTest::keyClicks(child<QLineEdit>(d, "E_New_Proj"), "Broken");
            click(d, "Btn_OK");
        });
        click(&w, "Btn_New");
        QVERIFY(*created);
        write_bytes(rig.state.ParGen_File, "<ParGen><unclosed>");

        auto opened = when_modal([](QWidget* d) { d->close(); }, 500);
        click(&w, "Btn_CreateBin");
        QVERIFY(!*opened);
        QCOMPARE(rig.prompter.errors().size(), 1);
        QVERIFY2(rig.prompter.errors()[0].contains("ParGen.xml"), qPrintable(rig.prompter.errors()[0]));
        QVERIFY(!fs::exists(rig.state.Project_Folder / "bin" / "bank1.bin"));
        QVERIFY(!fs::exists(rig.home / "Ethernet_Update.xml"));
        w.close();
    }
};

QTEST_MAIN(UpdateDeviceTest)
#include "update_device_test.moc"
