/*
 * Runs cfg2093 topics export and import against MQTT_Set_Topic.xml, the file that holds a
 * project's publish and subscribe tables. Each test builds tables in memory with row_of, writes
 * them with save_topic_file, runs the command, and compares its output with topic_csv_text or with
 * a fresh load_topic_file. Exit 0 means done, 1 means rows broke the table's rules, and 2 means
 * bad arguments, unreadable or unwritable files, or a project locked by another ProjectLock. Every
 * failing import must leave the topic file byte for byte as it was, including when two imports run
 * at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>

#include <sys/stat.h>

#include "common/project_lock.h"
#include "lang/message_table.h"
#include "mqtt_topics/topic_csv.h"
#include "mqtt_topics/topic_file.h"
#include "run_command.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// Starts from empty_row, so columns not named keep that row's defaults. The result of column_of is
// dereferenced directly, so every name passed must be a column of table.
TopicRow row_of(const TopicTable& table, std::vector<std::pair<const char*, std::string>> fields) {
    TopicRow row = table.empty_row();
    for (const auto& [name, text] : fields) row[*table.column_of(name)] = text;
    return row;
}

// tables starts empty. It is filled and saved only by save_tables or by a test itself.
class TopicsCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir project;
    TopicTables tables;

    // Plain double quotes, with no escaping, keep temporary paths that contain blanks as one
    // argument.
    std::string quoted(const std::filesystem::path& p) const { return "\"" + p.string() + "\""; }
    testing::SplitOutput run(const std::string& arguments) {
        return testing::run_cfg2093(scratch.path(), "topics " + arguments);
    }
    // Each call appends one more row to each table. The subscribe Mnemonic holds a semicolon, a
    // line break and non-ASCII letters, so CSV quoting and encoding are exercised.
    void save_tables() {
        tables.publish.append_row(row_of(tables.publish, {{"Topic", "plant/temp"}, {"QoS", "1"}, {"DataType", "Float"},
                                                          {"Dimension", "4"}, {"Position", "0"},
                                                          {"Template", "{\"t\": $VALUE$}"}, {"IPAddress", "1.2.3.4"}}));
        tables.subscribe.append_row(row_of(tables.subscribe, {{"Topic", "plant/valve"}, {"QoS", "2"}, {"DataType", "Int"},
                                                              {"Dimension", "2"}, {"Position", "8"},
                                                              {"Mnemonic", "Grüße; zwei\nZeilen"}}));
        save_topic_file(project / "MQTT_Set_Topic.xml", tables);
    }
};

TEST_F(TopicsCommand, ExportWritesTheTableToStandardOutputOrAFile) {
    save_tables();
    testing::SplitOutput r = run("export " + quoted(project.path()) + " --table subscribe");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The command's output must match the library's own CSV text exactly, so both share one
    // format.
    EXPECT_EQ(r.out, topic_csv_text(tables.subscribe));

    r = run("export " + quoted(project.path()) + " --out " + quoted(scratch / "pub.csv") + " --table publish");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_bytes(scratch / "pub.csv"), topic_csv_text(tables.publish));

    // A project without a topic file exports an empty table: the header alone.
    TempDir empty;
    // An existing folder with no topic file is not an error, unlike a folder that does not exist,
    // which exits 2 in the next test.
    r = run("export " + quoted(empty.path()) + " --table publish");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, topic_csv_text(TopicTable(TopicTableKind::Publish)));
}

// Rows after the first blank topic cannot be imported back, so they are not exported; a warning
// says how many hold data.
TEST_F(TopicsCommand, ExportSaysHowManyRowsAfterTheFirstBlankTopicItLeftOut) {
    // In publish, row 2's Topic is a single blank and counts as the table's end. The warning
    // counts 2 of the rows from there on as holding data. Subscribe ends at an empty row with
    // nothing after it, which is why the second export below prints no warning.
    write_bytes(project / "MQTT_Set_Topic.xml",
                "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" QoS=\"0\" DataType=\"Int\" Dimension=\"4\" "
                "Position=\"0\"/><row Topic=\" \" Mnemonic=\"kept?\"/><row Topic=\"\" OnChange=\"N\"/>"
                "<row Topic=\"c\"/></MQTT_Publish><MQTT_Subscribe><row Topic=\"s\"/><row Topic=\"\"/>"
                "</MQTT_Subscribe></MQTT_Set_Topic>");
    // Loading reports no problems, so the warning below comes from the rows themselves and not
    // from a bad file.
    const TopicFileLoad load = load_topic_file(project / "MQTT_Set_Topic.xml");
    ASSERT_TRUE(load.problems.empty());
    testing::SplitOutput r = run("export " + quoted(project.path()) + " --table publish");
    EXPECT_EQ(r.exit_code, 0);
    TopicTable first_row_only(TopicTableKind::Publish);
    first_row_only.append_row(load.tables.publish.row(0));
    EXPECT_EQ(r.out, topic_csv_text(first_row_only));
    EXPECT_EQ(r.err, "warning: [MQTT Publish] not exported: 2 row(s) with data from row 2 on, where the table "
                     "ends at its first row with an empty Topic\n");

    // An empty row after the end holds nothing to miss.
    r = run("export " + quoted(project.path()) + " --table subscribe --out " + quoted(scratch / "s.csv"));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out + r.err, "");
}

// In order: a truncated file, a missing project, an unknown table name, no --table at all, an
// unknown subcommand, and an import with no CSV path. Each must exit 2 with a message and no
// output.
TEST_F(TopicsCommand, WrongArgumentsOrAnUnreadableProjectExitTwo) {
    write_bytes(project / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish/>");
    for (const std::string& arguments : {
             "export " + quoted(project.path()) + " --table publish",
             "export " + quoted(project / "missing") + " --table publish",
             "export " + quoted(project.path()) + " --table both",
             "export " + quoted(project.path()),
             "merge " + quoted(project.path()) + " --table publish",
             "import " + quoted(project.path()) + " --table publish",
         }) {
        const testing::SplitOutput r = run(arguments);
        EXPECT_EQ(r.exit_code, 2) << arguments;
        EXPECT_EQ(r.out, "") << arguments;
        EXPECT_NE(r.err, "") << arguments;
    }
}

TEST_F(TopicsCommand, ImportReplacesOneTableAndKeepsTheOther) {
    save_tables();
    // The CSV starts with a UTF-8 byte order mark, separates with semicolons, ends lines with CR
    // LF, and orders columns differently from the table. The import still matches columns by
    // header name, and keeps the quoted "Ventil; Haupt" as one cell.
    write_bytes(scratch / "sub.csv",
                "\xEF\xBB\xBFMnemonic;Topic;QoS;DataType;Dimension;Position;Port\r\n"
                "\"Ventil; Haupt\";plant/v1;0;Int;2;0;502\r\n"
                ";plant/v2;1;Float;4;2;\r\n");
    const testing::SplitOutput r =
        run("import " + quoted(project.path()) + " --table subscribe " + quoted(scratch / "sub.csv"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    const TopicFileLoad now = load_topic_file(project / "MQTT_Set_Topic.xml");
    // Importing one table rewrites the file, yet the other table must come back equal to what was
    // saved.
    EXPECT_EQ(now.tables.publish, tables.publish) << "the other table stays as it was";
    TopicTable expected(TopicTableKind::Subscribe);
    expected.append_row(row_of(expected, {{"Topic", "plant/v1"}, {"QoS", "0"}, {"DataType", "Int"}, {"Dimension", "2"},
                                          {"Position", "0"}, {"Port", "502"}, {"Mnemonic", "Ventil; Haupt"}}));
    expected.append_row(row_of(expected, {{"Topic", "plant/v2"}, {"QoS", "1"}, {"DataType", "Float"}, {"Dimension", "4"},
                                          {"Position", "2"}}));
    EXPECT_EQ(now.tables.subscribe, expected);

    // Exported and imported again, the file is the same, byte for byte.
    const std::string before = read_bytes(project / "MQTT_Set_Topic.xml");
    ASSERT_EQ(run("export " + quoted(project.path()) + " --table publish --out " + quoted(scratch / "p.csv")).exit_code, 0);
    ASSERT_EQ(run("import " + quoted(project.path()) + " --table publish " + quoted(scratch / "p.csv")).exit_code, 0);
    // A publish table exported and imported back gives a file identical to the one before, so the
    // CSV round trip loses nothing.
    EXPECT_EQ(read_bytes(project / "MQTT_Set_Topic.xml"), before);
}

TEST_F(TopicsCommand, ImportWithBadRowsListsEveryErrorAndWritesNothing) {
    save_tables();
    const std::string before = read_bytes(project / "MQTT_Set_Topic.xml");
    write_bytes(scratch / "bad.csv",
                "Topic,QoS,DataType,Dimension,Position\n"
                "a,0,Int,4,0\n"
                "b,1,Int,3,0\n"
                "c,2,Float,4,0\n"
                "d,0,,4,0\n"
                "e,0,SInt,1,2000\n"
                "f,1000,SInt,1,0\n"
                "g,,SInt,1,0\n");
    testing::SplitOutput r =
        run("import " + quoted(project.path()) + " --table publish " + quoted(scratch / "bad.csv"));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "line 3, column Dimension: !! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8\n"
              "line 5, column DataType: !! [MQTT Publish] Data Type must be selected\n"
              "line 6, column Position: !! [MQTT Publish] Position must be beetween 0 and 1439\n"
              "line 7, column QoS: !! [MQTT Publish] QoS must be 0, 1 or 2\n"
              "line 8, column QoS: !! [MQTT Publish] QoS must be 0, 1 or 2\n");
    // Any bad row stops the whole import, so the file keeps its earlier bytes.
    EXPECT_EQ(read_bytes(project / "MQTT_Set_Topic.xml"), before);

    // A missing CSV is unreadable input: exit 2, with its file name in the message.
    r = run("import " + quoted(project.path()) + " --table publish " + quoted(scratch / "missing.csv"));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("missing.csv"), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(project / "MQTT_Set_Topic.xml"), before);
}

TEST_F(TopicsCommand, ExportOutIsARegularFileOrStandardOutputAndAnythingElseIsRefusedByName) {
    save_tables();
    // "-" as the --out value means standard output.
    testing::SplitOutput r = run("export " + quoted(project.path()) + " --table publish --out -");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, topic_csv_text(tables.publish));

    write_bytes(scratch / "other.csv", "kept");
    // Each name is a kind of target that must be refused: a link to a file, a link to /dev/null, a
    // FIFO, a directory, and a file without write permission.
    std::filesystem::create_symlink(scratch / "other.csv", scratch / "link.csv");
    std::filesystem::create_symlink("/dev/null", scratch / "null.csv");
    ASSERT_EQ(::mkfifo((scratch / "fifo.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(scratch / "folder.csv");
    write_bytes(scratch / "read-only.csv", "kept");
    std::filesystem::permissions(scratch / "read-only.csv", std::filesystem::perms(0444));
    for (const char* name : {"link.csv", "null.csv", "fifo.csv", "folder.csv", "read-only.csv"}) {
        SCOPED_TRACE(name);
        const auto type_before = std::filesystem::symlink_status(scratch / name).type();
        r = run("export " + quoted(project.path()) + " --table publish --out " + quoted(scratch / name));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        // symlink_status does not follow links, so this check shows a link was not replaced by a
        // regular file.
        EXPECT_EQ(std::filesystem::symlink_status(scratch / name).type(), type_before);
    }
    // The file behind link.csv and the read-only file keep their content.
    EXPECT_EQ(read_bytes(scratch / "other.csv"), "kept");
    EXPECT_EQ(read_bytes(scratch / "read-only.csv"), "kept");
}

TEST_F(TopicsCommand, SafeForSpreadsheetsEscapesFormulasAndTheImportTakesThemBack) {
    // The Topic starts with '=' and the Mnemonic with '@'. Both are characters a spreadsheet may
    // read as the start of a formula.
    tables.publish.append_row(row_of(tables.publish, {{"Topic", "=cmd|' /C calc'!A0"}, {"QoS", "1"}, {"DataType", "Int"},
                                                      {"Dimension", "4"}, {"Position", "0"},
                                                      {"Mnemonic", "@SUM(1+1)"}}));
    save_topic_file(project / "MQTT_Set_Topic.xml", tables);
    const std::string before = read_bytes(project / "MQTT_Set_Topic.xml");
    testing::SplitOutput r = run("export " + quoted(project.path()) + " --table publish --safe-for-spreadsheets");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // With the option, each such cell is written with a leading apostrophe. The CR LF before it
    // shows the topic cell opens its row.
    EXPECT_NE(r.out.find("\r\n'=cmd|' /C calc'!A0,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",'@SUM(1+1),"), std::string::npos) << r.out;
    write_bytes(scratch / "safe.csv", r.out);
    r = run("import " + quoted(project.path()) + " --table publish " + quoted(scratch / "safe.csv"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // A plain import removes the apostrophes, so the file ends up identical to the one before the
    // export.
    EXPECT_EQ(read_bytes(project / "MQTT_Set_Topic.xml"), before);
    // --safe-for-spreadsheets belongs to export only, so passing it to import is a usage error.
    EXPECT_EQ(run("import " + quoted(project.path()) + " --table publish --safe-for-spreadsheets " +
                  quoted(scratch / "safe.csv"))
                  .exit_code,
              2)
        << "an export option";
}

TEST_F(TopicsCommand, ImportNeverReplacesAReadOnlyTopicFileOrWritesOneTooLongToReadBack) {
    save_tables();
    const std::filesystem::path topic_file = project / "MQTT_Set_Topic.xml";
    const std::string before = read_bytes(topic_file);
    write_bytes(scratch / "ok.csv", "Topic,QoS,DataType,Dimension,Position\nnew,1,Int,4,0\n");
    // The topic file is made read-only, and the import must refuse it with exit 2 without touching
    // it. The permissions are set back afterwards so the next part of the test can write the file.
    std::filesystem::permissions(topic_file, std::filesystem::perms(0444));
    testing::SplitOutput r = run("import " + quoted(project.path()) + " --table publish " + quoted(scratch / "ok.csv"));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("MQTT_Set_Topic.xml\": it is read-only"), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(topic_file), before);
    std::filesystem::permissions(topic_file, std::filesystem::perms(0644));

    // Each template within the cell limit, but written as "&amp;" the file would be longer than
    // any program reads: refused before anything is written.
    std::string big = "Topic,QoS,DataType,Dimension,Position,Template\n";
    // 250 rows of 60000 '&' make 15,000,000 characters. Each '&' is written to XML as the five
    // bytes "&amp;", giving 75,000,000 bytes. That is above 67,108,864, so the import is refused.
    for (int row = 0; row < 250; ++row) big += "t" + std::to_string(row) + ",1,String,1,0," + std::string(60000, '&') + "\n";
    write_bytes(scratch / "big.csv", big);
    r = run("import " + quoted(project.path()) + " --table publish " + quoted(scratch / "big.csv"));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("more than the 67108864 bytes"), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(topic_file), before);
    // The refused import left the project readable, and export still works.
    EXPECT_EQ(run("export " + quoted(project.path()) + " --table publish").exit_code, 0) << "the project stays readable";
}

TEST_F(TopicsCommand, AnImportWaitsForTheProjectLockAndFailsClearlyWhenItStaysTaken) {
    save_tables();
    const std::string before = read_bytes(project / "MQTT_Set_Topic.xml");
    write_bytes(scratch / "ok.csv", "Topic,QoS,DataType,Dimension,Position\nnew,1,Int,4,0\n");
    {
        // The lock is held for this block only. While it stands, the import must fail with exit 2
        // and leave the file unchanged.
        const ProjectLock other_program(project.path());
        const testing::SplitOutput r =
            run("import " + quoted(project.path()) + " --table publish " + quoted(scratch / "ok.csv"));
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find("is being changed by another program"), std::string::npos) << r.err;
        EXPECT_EQ(read_bytes(project / "MQTT_Set_Topic.xml"), before);
    }
    // Once the lock is released at the end of the block, the same import succeeds.
    EXPECT_EQ(run("import " + quoted(project.path()) + " --table publish " + quoted(scratch / "ok.csv")).exit_code, 0);
}

// Two imports of different tables at once, again and again: each either lands or says the
// project was busy, and no table an import reported as written is ever lost.
TEST_F(TopicsCommand, ParallelImportsOfBothTablesNeverLoseOne) {
    save_tables();
    write_bytes(scratch / "pub.csv", "Topic,QoS,DataType,Dimension,Position\npub/new,1,Int,4,0\n");
    write_bytes(scratch / "sub.csv", "Topic,QoS,DataType,Dimension,Position\nsub/new,1,Int,4,0\n");
    // A second scratch folder is used so the two concurrent runs are not given the same one.
    TempDir scratch2;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // The file is reset every round, so each round starts from the same two tables.
        save_topic_file(project / "MQTT_Set_Topic.xml", tables);
        testing::SplitOutput pub;
        // pub is written only inside the thread and read only after join, so the test thread never
        // reads it while it changes.
        std::thread other([&] {
            pub = testing::run_cfg2093(scratch2.path(), "topics import " + quoted(project.path()) +
                                                            " --table publish " + quoted(scratch / "pub.csv"));
        });
        const testing::SplitOutput sub =
            run("import " + quoted(project.path()) + " --table subscribe " + quoted(scratch / "sub.csv"));
        other.join();
        const TopicFileLoad now = load_topic_file(project / "MQTT_Set_Topic.xml");
        // Whatever order the imports ran in, the file must load without problems, never
        // half-written.
        ASSERT_TRUE(now.problems.empty());
        // The cast makes both tuples the same type, const SplitOutput*. A braced list of tuples
        // must have one element type to form an initializer_list.
        for (const auto& [result, table, topic] : {std::tuple{static_cast<const testing::SplitOutput*>(&pub), &now.tables.publish, "pub/new"},
                                                   std::tuple{&sub, &now.tables.subscribe, "sub/new"}}) {
            if (result->exit_code == 0) {
                // An import that reported success must have its row in the final file, so the
                // other import's write did not replace it with an older copy.
                EXPECT_EQ(table->cell(0, kTopicColumn), topic);
            } else {
                // The only failure allowed is the busy message with exit 2.
                EXPECT_EQ(result->exit_code, 2);
                EXPECT_NE(result->err.find("is being changed by another program"), std::string::npos) << result->err;
            }
        }
    }
}

}  // namespace
}  // namespace tessera
