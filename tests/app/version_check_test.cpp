// The new-version check: Conv_Version, the reading of the service's reply, the request it
// sends (through a fake) and the libcurl client against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/http_get.h"
#include "app/maker_site.h"
#include "app/version_check.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

// One Conv_Version case: the input text and the expected number, where -1 means the text was
// rejected.
struct ConvCase {
    const char* text;
    int expected;
};

class ConvVersionCases : public ::testing::TestWithParam<ConvCase> {};

TEST_P(ConvVersionCases, ReadsFourDigitsSkippingThePoint) {
    EXPECT_EQ(Conv_Version(GetParam().text), GetParam().expected) << GetParam().text;
}

// The cases show the rule: an optional "VER." prefix, then one digit, a point or comma and three
// digits. A leading space, too few digits or a non-digit gives -1, and digits after the fourth are
// ignored, so "1.0045" reads as 1004.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvVersionCases,
    ::testing::Values(ConvCase{"VER. 1.004", 1004}, ConvCase{"1.003", 1003}, ConvCase{"VER.   2.000  ", 2000}, ConvCase{" VER. 2.000", -1},
                      ConvCase{"VER. 0.000", 0}, ConvCase{"VER. 1", -1}, ConvCase{"VER. 1.00", -1},
                      ConvCase{"", -1}, ConvCase{"VER. a.bcd", -1}, ConvCase{"VER. 1,004", 1004},
                      ConvCase{"VER. 1.0045", 1004}, ConvCase{"VER. -.123", -1},
                      ConvCase{"<html> <body>Not found</body></html>", -1}));

// One reply case: the raw reply body and whether it must count as a newer version.
struct ReplyCase {
    const char* reply;
    bool newer;
};

class VersionReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(VersionReplies, NewerOnlyForAHigherVersion) {
    EXPECT_EQ(reply_names_newer_version(GetParam().reply), GetParam().newer) << GetParam().reply;
}

// The cases imply that 1.003 is not newer and 1.004 is. The prefix may be lower case and blank
// lines around the version are skipped, while an error page or an incomplete version counts as not
// newer.
INSTANTIATE_TEST_SUITE_P(
    Replies, VersionReplies,
    ::testing::Values(ReplyCase{"VER. 1.004", true}, ReplyCase{"VER. 1.003", false},
                      ReplyCase{"VER. 0.999", false}, ReplyCase{"ver. 2.000", true},
                      ReplyCase{"VER. 0.000", false}, ReplyCase{"ver. 0.000\r\n", false},
                      ReplyCase{"", false}, ReplyCase{"   \r\n", false},
                      ReplyCase{"<html><head><title>500 Error</title></head><body>x</body></html>", false},
                      ReplyCase{"VER. 1", false}, ReplyCase{"\r\nVER. 1.004\r\n", true}));

// Records the request and answers with a fixed reply.
class FakeHttp final : public HttpGet {
public:
    // Stores the reply that every get returns.
    explicit FakeHttp(HttpReply reply) : reply_(std::move(reply)) {}
    // Ignores the stop token and keeps the last request in seen, so a test can inspect the URL,
    // header and limits Check_Version asked for.
    HttpReply get(const HttpRequest& request, std::stop_token) override {
        seen = request;
        return reply_;
    }
    HttpRequest seen;

private:
    HttpReply reply_;
};

// Points the maker site at a test URL through TESSERA_MAKER_URL for its lifetime and unsets the
// variable on destruction, so the setting does not leak into later tests.
struct MakerAt {
    explicit MakerAt(const std::string& url) { testing::set_environment("TESSERA_MAKER_URL", url.c_str()); }
    ~MakerAt() { testing::set_environment("TESSERA_MAKER_URL", nullptr); }
};

TEST(CheckVersion, AsksTheVersionServiceWithTheProductCodeAndBoundedTimes) {
    // Nothing is contacted on port 9: the fake answers in place of a network call.
    MakerAt maker("http://127.0.0.1:9/");
    FakeHttp http(HttpReply{true, "VER. 1.004", ""});
    const VersionCheckResult r = Check_Version(http, "CFG2093");
    EXPECT_TRUE(r.newer);
    EXPECT_FALSE(r.failed);
    // version holds the number part of the reply, without the "VER." prefix.
    EXPECT_EQ(r.version, "1.004");
    // The trailing slash of the configured site is not doubled when the query path is appended.
    EXPECT_EQ(http.seen.url, "http://127.0.0.1:9/home/download/GetversionSW.asp?nomesw=CFG2093");
    EXPECT_EQ(http.seen.accept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(http.seen.connect_timeout_ms, 5000);
    EXPECT_EQ(http.seen.total_timeout_ms, 10000);
    // The 4096-byte body limit is what the one-byte-over and exactly-at-limit server tests below
    // exercise.
    EXPECT_EQ(http.seen.max_body_bytes, 4096u);
}

TEST(CheckVersion, AFailedRequestIsNotNewerAndSaysWhy) {
    // No MakerAt is needed because the fake ignores the URL.
    FakeHttp http(HttpReply{false, "", "connection refused"});
    const VersionCheckResult r = Check_Version(http, "CFG2093");
    EXPECT_FALSE(r.newer);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.error, "connection refused");
}

TEST(MakerSite, DownloadPageAndVersionQueryFollowTheConfiguredSite) {
    MakerAt maker("http://127.0.0.1:8080");
    // The download page path starts with a capital H, unlike the version query path.
    EXPECT_EQ(maker_download_page_url(), "http://127.0.0.1:8080/Home/download/download.asp#GWY2093");
    EXPECT_EQ(maker_version_query_url("CFG2093"),
              "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=CFG2093");
}

#ifndef _WIN32
using testing::LocalHttpServer;

// LocalHttpServer answers every connection with the given raw reply, and requests() holds each
// request head it received.
TEST(CurlHttpGet, SendsAnHttp10GetWithTheAcceptHeaderAndNoCookies) {
    LocalHttpServer server(LocalHttpServer::reply_with("VER. 1.004"));
    MakerAt maker(server.base_url());
    CurlHttpGet http;
    const VersionCheckResult r = Check_Version(http, "CFG2093");
    EXPECT_TRUE(r.newer) << r.error;
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string head = server.requests()[0];
    // The request line shows that the client asks for HTTP/1.0.
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /home/download/GetversionSW.asp?nomesw=CFG2093 HTTP/1.0");
    EXPECT_NE(head.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
              std::string::npos);
    EXPECT_EQ(head.find("Cookie"), std::string::npos);
}

TEST(CurlHttpGet, RepliesThatAreNotAVersionOrNotASuccess) {
    struct Case {
        std::string reply;
        bool failed;
    };
    // failed separates a transfer or status failure from a reply that arrived but names no newer
    // version. A 500, a 404 even with a valid version body, and a body one byte over 4096 all
    // fail.
    const Case cases[] = {
        {LocalHttpServer::reply_with("VER. 0.000"), false},
        {LocalHttpServer::reply_with("VER. 1.003"), false},
        {LocalHttpServer::reply_with("<html><body>Server Error</body></html>", 500), true},
        {LocalHttpServer::reply_with("VER. 9.999", 404), true},
        {LocalHttpServer::reply_with(std::string(4097, 'x')), true},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(c.reply);
        MakerAt maker(server.base_url());
        CurlHttpGet http;
        const VersionCheckResult r = Check_Version(http, "CFG2093");
        EXPECT_FALSE(r.newer) << c.reply.substr(0, 40);
        EXPECT_EQ(r.failed, c.failed) << c.reply.substr(0, 40) << " " << r.error;
    }
}

TEST(CurlHttpGet, AReplyOfExactlyTheLimitIsRead) {
    // "VER. 1.004" is 10 bytes, padded with 4086 spaces to exactly 4096, which is still accepted.
    LocalHttpServer server(LocalHttpServer::reply_with("VER. 1.004" + std::string(4096 - 10, ' ')));
    MakerAt maker(server.base_url());
    CurlHttpGet http;
    EXPECT_TRUE(Check_Version(http, "CFG2093").newer);
}

TEST(CurlHttpGet, AServerThatNeverAnswersEndsByTheTimeOut) {
    // An empty reply means the server takes the request but never answers, so only the 300 ms
    // total time-out can end the get.
    LocalHttpServer server("");
    HttpRequest request;
    request.url = server.base_url() + "/x";
    request.total_timeout_ms = 300;
    CurlHttpGet http;
    const HttpReply reply = http.get(request);
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.error.empty());
}

TEST(CurlHttpGet, AStopRequestEndsAWaitingTransfer) {
    LocalHttpServer server("");
    HttpRequest request;
    request.url = server.base_url() + "/x";
    std::stop_source stop;
    CurlHttpGet http;
    HttpReply reply;
    std::thread worker([&] { reply = http.get(request, stop.get_token()); });
    while (server.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop.request_stop();
    worker.join();  // the 10 s time-out would make this hang far longer than the stop
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "the request was stopped");
}

TEST(CurlHttpGet, NoServerListeningIsAFailure) {
    std::string url;
    {
        // The server is destroyed at the end of this block, leaving a URL on a port where nothing
        // listens.
        LocalHttpServer gone("x");
        url = gone.base_url();
    }
    HttpRequest request;
    request.url = url + "/x";
    CurlHttpGet http;
    EXPECT_FALSE(http.get(request).ok);
}
#endif

}  // namespace
}  // namespace tessera
