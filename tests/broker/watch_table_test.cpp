// The watcher's rows, routing, statistics and verdicts, fed messages by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "broker/watch_report.h"
#include "broker/watch_table.h"
#include "support/topic_rows.h"

namespace tessera::broker {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

using testing::publish_row;
using testing::subscribe_row;

// A message at `received` (steady) on topic.
WatchMessage message(const std::string& topic, const std::string& payload, Steady::time_point received,
                     bool retained = false) {
    // qos is left at its default; these checks never look at it.
    WatchMessage m;
    m.topic = topic;
    m.payload = payload;
    m.retained = retained;
    m.received = received;
    // at is wall-clock time; the period checks vary only received, so intervals come from the
    // steady clock.
    m.at = std::chrono::system_clock::now();
    return m;
}

TEST(WatchRows, TakeTheRowsAsTheConverterUsesThem) {
    TopicTables tables;
    // Arguments are topic, template, OnTimer, Time(ms), Retained and QoS; the stray spaces, the
    // lower-case y and the line breaks are all accepted, as the expectations below show.
    tables.publish.append_row(publish_row("plant/line1/\r\ntemp", "{\"t\":\n$VALUE$}", " y ", " 250 ", "Y", " 2"));
    // The QoS "x" is not a number and ends up as 0.
    tables.publish.append_row(publish_row("plant/line1/noise", "$VALUE$", "N", "250", "N", "x"));
    // A blank topic ends the publish table, so neither this row nor the next is watched: two
    // publish rows and one subscribe row make the three.
    tables.publish.append_row(publish_row("", "after the blank topic"));
    tables.publish.append_row(publish_row("plant/never", "$VALUE$"));
    tables.subscribe.append_row(subscribe_row("plant/line1/cmd/+", "a\nb"));

    const std::vector<WatchRow> rows = watch_rows(tables);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].topic, "plant/line1/temp");
    EXPECT_EQ(rows[0].template_text, "{\"t\":$VALUE$}");  // a publish template loses line breaks
    EXPECT_EQ(rows[0].period_ms, 250u);
    EXPECT_TRUE(rows[0].retained);
    EXPECT_EQ(rows[0].qos, 2);
    EXPECT_EQ(rows[1].period_ms, std::nullopt);  // OnTimer off: Time(ms) does not count
    EXPECT_EQ(rows[1].qos, 0);
    EXPECT_EQ(rows[2].direction, WatchDirection::Subscribe);
    // Rows are numbered within their direction, so the first subscribe row is number 1.
    EXPECT_EQ(rows[2].number, 1u);
    EXPECT_EQ(rows[2].template_text, "a\nb");  // a subscribe template keeps them
    // The + makes this a filter, not a single topic.
    EXPECT_TRUE(rows[2].wildcard);
}

TEST(WatchRows, SharedPrefixIsTheCommonParentWithoutWildcards) {
    // Builds rows that carry only a topic.
    auto rows_of = [](std::vector<std::string> topics) {
        std::vector<WatchRow> rows;
        for (const std::string& t : topics) {
            WatchRow row;
            row.topic = t;
            rows.push_back(row);
        }
        return rows;
    };
    EXPECT_EQ(shared_topic_prefix(rows_of({"plant/line1/press3/a", "plant/line1/press3/b/c"})), "plant/line1/press3");
    // The last level is the topic's own name, so a single topic gives its parent.
    EXPECT_EQ(shared_topic_prefix(rows_of({"plant/line1/temp"})), "plant/line1");
    EXPECT_EQ(shared_topic_prefix(rows_of({"plant/a", "plant"})), "");  // "plant" is a topic's last level
    EXPECT_EQ(shared_topic_prefix(rows_of({"plant/a", "hall/b"})), "");
    // Levels stop at the first wildcard, so + and everything after it are left out of the prefix.
    EXPECT_EQ(shared_topic_prefix(rows_of({"plant/+/a", "plant/+/b"})), "plant");
    EXPECT_EQ(shared_topic_prefix(rows_of({"/a", "/b"})), "");  // no named level
    EXPECT_EQ(shared_topic_prefix({}), "");
}

// The cases follow the MQTT filter rules: + takes exactly one level, even an empty one as in a//c;
// a trailing # also matches its parent level; and a filter that starts with a wildcard does not
// match topics beginning with $.
TEST(WatchRows, TopicFilterMatching) {
    struct Case {
        const char* filter;
        const char* topic;
        bool matches;
    };
    // clang-format off
    const Case cases[] = {
        {"a/b",   "a/b",     true},  {"a/b",   "a/b/c",  false}, {"a/+",  "a/b",   true},
        {"a/+",   "a/b/c",   false}, {"a/#",   "a",      true},  {"a/#",  "a/b/c", true},
        {"+/b",   "a/b",     true},  {"#",     "$SYS/x", false}, {"a/+/c", "a//c", true},
        {"+",     "/a",      false},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(topic_matches(c.filter, c.topic), c.matches) << c.filter << " " << c.topic;
}

// Rows by index: 0 is plant/temp timed at 1000 ms, 1 is plant/state with Retained set, 2 is
// plant/silent, 3 is the plant/cmd/+ filter with template "SET $VALUE$", and 4 is the exact
// plant/cmd/speed.
class WatchTableTest : public ::testing::Test {
protected:
    WatchTableTest() {
        tables.publish.append_row(publish_row("plant/temp", "{\"t\":$VALUE$}", "Y", "1000"));
        tables.publish.append_row(publish_row("plant/state", "$VALUE$", "N", "", "Y"));
        tables.publish.append_row(publish_row("plant/silent", "$VALUE$"));
        tables.subscribe.append_row(subscribe_row("plant/cmd/+", "SET $VALUE$"));
        tables.subscribe.append_row(subscribe_row("plant/cmd/speed", "$VALUE$"));
    }
    TopicTables tables;
    // All arrival times below are offsets from this one instant.
    Steady::time_point t0 = Steady::now();
};

TEST_F(WatchTableTest, RoutesMessagesToEveryMatchingRowAndListsTheOthers) {
    WatchTable table(watch_rows(tables));
    // "SET 5" on plant/cmd/speed reaches both the filter row and the exact row.
    table.record(message("plant/cmd/speed", "SET 5", t0), MessageSource::Rows);
    table.record(message("plant/tmep", "{\"t\":1}", t0), MessageSource::Prefix);  // a typo
    // The same message arrives once through the catch-all and once through the rows' own
    // subscription, just as a live session receives it.
    table.record(message("plant/temp", "{\"t\":1}", t0), MessageSource::Prefix);   // the catch-all's copy
    table.record(message("plant/temp", "{\"t\":1}", t0), MessageSource::Rows);

    EXPECT_EQ(table.stats()[0].messages, 1u);  // the copy is not counted twice
    EXPECT_EQ(table.stats()[3].messages, 1u);  // the filter row
    EXPECT_EQ(table.stats()[3].last_topic, "plant/cmd/speed");
    EXPECT_EQ(table.stats()[4].messages, 1u);  // and the exact row
    ASSERT_EQ(table.unmatched().size(), 1u);
    EXPECT_EQ(table.unmatched().begin()->first, "plant/tmep");
    // Three messages: speed once although it reached two rows, the typo, and temp once.
    EXPECT_EQ(table.total(), 3u);

    table.clear();
    EXPECT_EQ(table.total(), 0u);
    EXPECT_EQ(table.stats()[0].messages, 0u);
    EXPECT_TRUE(table.unmatched().empty());
}

TEST_F(WatchTableTest, VerdictsOfSeenTemplateAndRetained) {
    WatchTable table(watch_rows(tables));
    // Recorded without naming a source.
    table.record(message("plant/temp", "{\"t\":1}", t0));
    table.record(message("plant/temp", "t=2", t0 + 1000ms));
    table.record(message("plant/state", "on", t0));  // Retained is set but the message is not
    // Only the cmd/+ filter matches plant/cmd/a.
    table.record(message("plant/cmd/a", "SET 1", t0, true));

    const RowVerdicts temp = verdicts_of(table.rows()[0], table.stats()[0]);
    EXPECT_TRUE(temp.seen);
    EXPECT_EQ(temp.template_fit, TemplateFit::DoesNotFit);
    EXPECT_EQ(table.stats()[0].misfits, 1u);
    EXPECT_EQ(temp.retained, RetainedVerdict::AsConfigured);
    // Seen, but with a misfit and only one interval, the temp row does not pass --require-all.
    EXPECT_FALSE(row_required_ok(table.rows()[0], table.stats()[0]));

    const RowVerdicts state = verdicts_of(table.rows()[1], table.stats()[1]);
    // A template that is only $VALUE$ accepts any payload.
    EXPECT_EQ(state.template_fit, TemplateFit::AnyPayload);
    EXPECT_EQ(state.retained, RetainedVerdict::NotRetained);
    // A missing retained flag on its own does not fail --require-all.
    EXPECT_TRUE(row_required_ok(table.rows()[1], table.stats()[1]));

    const RowVerdicts silent = verdicts_of(table.rows()[2], table.stats()[2]);
    EXPECT_FALSE(silent.seen);
    // An unseen row has nothing to judge for Retained.
    EXPECT_EQ(silent.retained, RetainedVerdict::NotChecked);
    EXPECT_FALSE(row_required_ok(table.rows()[2], table.stats()[2]));  // a publish row never seen

    // A subscribe row nobody wrote to does not fail --require-all; a retained flag is not judged there.
    EXPECT_TRUE(row_required_ok(table.rows()[4], table.stats()[4]));
    // Row 3 got a retained message, yet Retained is not judged on subscribe rows.
    EXPECT_EQ(verdicts_of(table.rows()[3], table.stats()[3]).retained, RetainedVerdict::NotChecked);

    // A retained message on a row without Retained set is flagged.
    table.record(message("plant/temp", "{\"t\":3}", t0 + 2000ms, true));
    // The temp row leaves Retained unset, so a retained message there is flagged.
    EXPECT_EQ(verdicts_of(table.rows()[0], table.stats()[0]).retained, RetainedVerdict::RetainedNotConfigured);
}

TEST_F(WatchTableTest, PeriodIsTheMedianIntervalAgainstTimeMs) {
    struct Case {
        std::vector<int> arrivals_ms;
        PeriodVerdict expected;
        double median;
    };
    // Time(ms) is 1000, so a median is AsSet when it is off by less than 500; in the burst case
    // the intervals are 1000, 100, 1000 and 1000, and the median is 1000.
    const Case cases[] = {
        {{0, 1000}, PeriodVerdict::Measuring, 0},                 // one interval is not enough
        {{0, 1000, 2000, 3000}, PeriodVerdict::AsSet, 1000},
        {{0, 1000, 1100, 2100, 3100}, PeriodVerdict::AsSet, 1000},  // one burst does not move the median
        {{0, 1400, 2800, 4200}, PeriodVerdict::AsSet, 1400},      // off by less than half
        {{0, 1600, 3200, 4800}, PeriodVerdict::Off, 1600},        // off by more than half
        {{0, 400, 800, 1200}, PeriodVerdict::Off, 400},
    };
    for (const Case& c : cases) {
        WatchTable table(watch_rows(tables));
        // Only received differs between the messages, so the intervals come from the steady times.
        for (int at : c.arrivals_ms) table.record(message("plant/temp", "{\"t\":1}", t0 + std::chrono::milliseconds(at)));
        const RowVerdicts v = verdicts_of(table.rows()[0], table.stats()[0]);
        EXPECT_EQ(v.period, c.expected) << ::testing::PrintToString(c.arrivals_ms);
        // No median is checked while still measuring.
        if (c.expected != PeriodVerdict::Measuring) {
            EXPECT_NEAR(*v.median_ms, c.median, 0.5);
        }
    }
    // The broker's stored copy, sent on subscribing, is no timed message.
    WatchTable table(watch_rows(tables));
    table.record(message("plant/temp", "{\"t\":1}", t0, true));
    // Without the stored copy, arrivals at 5000, 6000 and 7000 give two 1000 ms intervals.
    for (int at : {5000, 6000, 7000}) table.record(message("plant/temp", "{\"t\":1}", t0 + std::chrono::milliseconds(at)));
    EXPECT_EQ(verdicts_of(table.rows()[0], table.stats()[0]).period, PeriodVerdict::AsSet);
    // Rows not on a timer have no period.
    EXPECT_EQ(verdicts_of(table.rows()[1], table.stats()[1]).period, PeriodVerdict::NotTimed);
}

TEST_F(WatchTableTest, MemoryIsBoundedPerRowAndForUnmatchedTopics) {
    WatchTable table(watch_rows(tables));
    // Three times the kept length, so every payload gets cut.
    const std::string big(kPayloadBytesKept * 3, 'x');
    for (int i = 0; i < 100; ++i) {
        // The index goes first, so each kept payload can still be identified after cutting.
        table.record(message("plant/state", std::to_string(i) + big, t0 + std::chrono::milliseconds(i)));
    }
    const RowStats& s = table.stats()[1];
    EXPECT_EQ(s.messages, 100u);
    const auto recent = s.recent();
    ASSERT_EQ(recent.size(), kPayloadsKept);
    // Newest first: message 99 heads the list, and the last kept one is 100 minus kPayloadsKept.
    EXPECT_EQ(recent.front()->bytes.substr(0, 2), "99");  // newest first
    EXPECT_EQ(recent.back()->bytes.substr(0, 2), std::to_string(100 - kPayloadsKept));
    EXPECT_EQ(recent.front()->bytes.size(), kPayloadBytesKept);
    // size keeps the full length, the two index digits plus big, while bytes holds only the cut
    // part.
    EXPECT_EQ(recent.front()->size, big.size() + 2);
    // interval_count stops at kIntervalsKept.
    EXPECT_EQ(s.interval_count, kIntervalsKept);

    // Ten more unmatched topics than the list holds; no row matches plant/other, so all of them
    // are unmatched.
    for (std::size_t i = 0; i < kUnmatchedTopicsKept + 10; ++i) {
        table.record(message("plant/other/" + std::to_string(i), "x", t0));
    }
    table.record(message("plant/other/0", "again", t0));  // a listed topic is still counted
    EXPECT_EQ(table.unmatched().size(), kUnmatchedTopicsKept);
    // Topics beyond the list are counted but not listed.
    EXPECT_EQ(table.unmatched_not_listed(), 10u);
    EXPECT_EQ(table.unmatched().at("plant/other/0").messages, 2u);
}

TEST(WatchReport, PayloadShownAsTextOrHexAndShortened) {
    // Printable text is shown unchanged.
    EXPECT_EQ(payload_shown("21.5"), "21.5");
    // Bytes that are not UTF-8 are shown as hex after "0x".
    EXPECT_EQ(payload_shown(std::string("\x01\xff", 2)), "0x 01 ff");
    // The second argument is the limit; text beyond it is cut and marked with "...".
    EXPECT_EQ(payload_shown(std::string(50, 'a'), 10), std::string(10, 'a') + "...");
    // The limit counts characters: two of the two-byte characters are four bytes.
    EXPECT_EQ(payload_shown("\xc3\xa4\xc3\xa4\xc3\xa4", 2), "\xc3\xa4\xc3\xa4...");  // whole characters
    EXPECT_EQ(payload_shown("a\nb"), "a\\nb");  // no fake lines on a terminal
    // In hex the limit counts the shown text: "0x ff ff ff" is 11 characters, and one more byte
    // would make 14, which is over 12.
    EXPECT_EQ(payload_shown(std::string(10, '\xff'), 12), "0x ff ff ff...");
}

}  // namespace
}  // namespace tessera::broker
