/*
 * Checks where the maker site address comes from: the build setting by default, or
 * TESSERA_MAKER_URL when it holds a non-empty value. Each block scopes one MakerUrlOverride, so
 * the variable is restored before the next case runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/maker_site.h"
#include "support/temp_dir.h"
#include "common/build_config.h"

namespace tessera {
namespace {

// Sets TESSERA_MAKER_URL for one test and restores what was there before.
class MakerUrlOverride {
public:
    explicit MakerUrlOverride(const char* value) {
        // An earlier value is kept only when the variable exists, so the destructor passes nullptr
        // when there was none.
        if (const char* old = std::getenv("TESSERA_MAKER_URL")) previous_ = old;
        testing::set_environment("TESSERA_MAKER_URL", value);
    }
    ~MakerUrlOverride() {
        testing::set_environment("TESSERA_MAKER_URL", previous_ ? previous_->c_str() : nullptr);
    }

private:
    std::optional<std::string> previous_;
};

TEST(MakerSite, BuildSettingUnlessTheEnvironmentNamesAnotherAddress) {
    {
        MakerUrlOverride none(nullptr);
        EXPECT_EQ(maker_home_page_url("CFG2093"),
                  std::string(build::kMakerUrl) + "/HOME/default.asp?frompg=CFG2093");
    }
    {
        MakerUrlOverride empty("");
        EXPECT_EQ(maker_base_url(), build::kMakerUrl);
    }
    {
        // A trailing slash is dropped from the base, and the address text leaves out the scheme; a
        // value without a scheme is shown as given.
        MakerUrlOverride local("http://127.0.0.1:8080/");
        EXPECT_EQ(maker_base_url(), "http://127.0.0.1:8080");
        EXPECT_EQ(maker_home_page_url("CFG2093"),
                  "http://127.0.0.1:8080/HOME/default.asp?frompg=CFG2093");
        EXPECT_EQ(maker_address_text(), "127.0.0.1:8080");
    }
    {
        MakerUrlOverride bare("www.example.test");
        EXPECT_EQ(maker_address_text(), "www.example.test");
    }
}

}  // namespace
}  // namespace tessera
