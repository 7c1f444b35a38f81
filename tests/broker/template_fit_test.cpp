// The template-fit rule and the test value made from a template.
#include <gtest/gtest.h>

#include <string>

#include "broker/template_fit.h"

namespace tessera::broker {
namespace {

struct FitCase {
    const char* template_text;
    const char* payload;
    TemplateFit expected;
};

// clang-format off
const FitCase kFitCases[] = {
    // Only keywords: nothing to check, whatever arrives.
    {"$VALUE$",                     "",                          TemplateFit::AnyPayload},
    {"$VALUE$",                     "{\"v\":1}",                 TemplateFit::AnyPayload},
    {"$DATE$$VALUE$",               "x",                         TemplateFit::AnyPayload},
    // Literal parts must open and close the payload and appear in order between.
    {"{\"v\":$VALUE$}",             "{\"v\":42}",                TemplateFit::Fits},
    {"{\"v\":$VALUE$}",             "{\"v\":}",                  TemplateFit::Fits},
    {"{\"v\":$VALUE$}",             "{\"w\":42}",                TemplateFit::DoesNotFit},
    {"{\"v\":$VALUE$}",             "{\"v\":42} trailing",       TemplateFit::DoesNotFit},
    {"{\"v\":$VALUE$}",             "lead {\"v\":42}",           TemplateFit::DoesNotFit},
    {"T=$VALUE$;D=$DATE$;",         "T=1;D=2026-12-13;",         TemplateFit::Fits},
    {"T=$VALUE$;D=$DATE$;",         "T=1;2026-12-13;",           TemplateFit::DoesNotFit},
    {"a$X$b$Y$c",                   "acb",                       TemplateFit::DoesNotFit},  // b before c needed
    {"a$X$b$Y$c",                   "abc",                       TemplateFit::Fits},
    {"a$X$b$Y$c",                   "abbc",                      TemplateFit::Fits},
    // The first and the last part may not overlap in a short payload.
    {"ab$VALUE$ba",                 "aba",                       TemplateFit::DoesNotFit},
    {"ab$VALUE$ba",                 "abba",                      TemplateFit::Fits},
    // Without keywords the payload is the template exactly.
    {"ON",                          "ON",                        TemplateFit::Fits},
    {"ON",                          "ON ",                       TemplateFit::DoesNotFit},
    {"",                            "",                          TemplateFit::Fits},
    {"",                            "1",                         TemplateFit::DoesNotFit},
    // An odd number of "$" hides where keywords are.
    {"v=$VALUE",                    "v=1",                       TemplateFit::BadTemplate},
    // Bytes that are not text are compared as they are.
    {"\x01$VALUE$\xff",             "\x01\x02\xff",              TemplateFit::Fits},
};
// clang-format on

TEST(TemplateFit, TableOfCases) {
    for (const FitCase& c : kFitCases) {
        EXPECT_EQ(fit_template(c.template_text, c.payload), c.expected)
            << "template \"" << c.template_text << "\", payload \"" << c.payload << "\"";
    }
}

TEST(TemplateFit, TestValueReplacesEveryValueKeywordOnly) {
    EXPECT_EQ(template_with_value("$VALUE$", "17"), "17");
    EXPECT_EQ(template_with_value("{\"v\":$VALUE$,\"w\":$VALUE$}", "3"), "{\"v\":3,\"w\":3}");
    EXPECT_EQ(template_with_value("$DATE$ $VALUE$", "x"), "$DATE$ x");
    EXPECT_EQ(template_with_value("no keyword", "x"), "no keyword");
    // A value holding "$" is put in as it is, not read as a keyword.
    EXPECT_EQ(template_with_value("<$VALUE$>", "$VALUE$"), "<$VALUE$>");
    // An unpaired "$" stays text.
    EXPECT_EQ(template_with_value("$VALUE$ costs $5", "1"), "1 costs $5");
    // Every value written through the template fits it again.
    for (const char* t : {"{\"v\":$VALUE$}", "T=$VALUE$;D=$DATE$;", "ab$VALUE$ba"}) {
        EXPECT_NE(fit_template(t, template_with_value(t, "99")), TemplateFit::DoesNotFit) << t;
    }
}

}  // namespace
}  // namespace tessera::broker
