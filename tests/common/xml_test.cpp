/*
 * Tests the pugixml helpers in xml. load_text parses text into a document and returns an error
 * only on failure, first_node and child_text read the result, to_string writes it back, and
 * check_characters throws a ProjectError for characters an XML 1.0 file cannot hold.
 */
#include <gtest/gtest.h>

#include "common/project_error.h"
#include "common/xml.h"

namespace tessera {
namespace {

TEST(Xml, FirstNodeIsWhateverComesFirst) {
    pugi::xml_document doc;
    ASSERT_FALSE(xml::load_text(doc, "<?xml version=\"1.0\"?><a><k>1</k></a>", "f.xml"));
    EXPECT_EQ(xml::first_node(doc).type(), pugi::node_declaration);
    ASSERT_FALSE(xml::load_text(doc, "<!-- c --><a/>", "f.xml"));
    EXPECT_EQ(xml::first_node(doc).type(), pugi::node_comment);
    ASSERT_FALSE(xml::load_text(doc, "<Other><k>1</k></Other>", "f.xml"));
    EXPECT_EQ(xml::child_text(xml::first_node(doc), "k"), "1");
}

TEST(Xml, ChildLookupIsExactFirstElementOnly) {
    pugi::xml_document doc;
    // The processing instruction and the K element are skipped: only an element with exactly the
    // same name counts, and the first of two wins. An empty element gives an empty string, a
    // missing one nullopt.
    ASSERT_FALSE(xml::load_text(doc, "<r><?k pi?><K>x</K><k>first</k><k>second</k><e/></r>", "f.xml"));
    const pugi::xml_node root = xml::first_node(doc);
    EXPECT_EQ(xml::child_text(root, "k"), "first");
    EXPECT_EQ(xml::child_text(root, "e"), "");
    EXPECT_EQ(xml::child_text(root, "missing"), std::nullopt);
}

TEST(Xml, TextsKeepBlanksAndSpecialCharacters) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("r");
    root.append_child("blank").text().set(" ");
    root.append_child("special").text().set("a<b&c>\"d\"");
    pugi::xml_document back;
    // A round trip through to_string must keep a text of a single blank and escape <, & and quotes
    // so they read back unchanged.
    ASSERT_FALSE(xml::load_text(back, xml::to_string(doc), "mem"));
    EXPECT_EQ(xml::child_text(xml::first_node(back), "blank"), " ");
    EXPECT_EQ(xml::child_text(xml::first_node(back), "special"), "a<b&c>\"d\"");
}

TEST(Xml, MalformedDocumentGivesTheParserTextWithTheFileName) {
    pugi::xml_document doc;
    const auto error = xml::load_text(doc, "<a><b></a>", "ParGen.xml");
    ASSERT_TRUE(error);
    ASSERT_EQ(error->parts.size(), 1u);
    EXPECT_EQ(error->parts[0].arguments.front(), "ParGen.xml");
    EXPECT_EQ(error->english().rfind("The file \"ParGen.xml\" is not valid XML: ", 0), 0u) << error->english();
    // A failed load leaves the document with no nodes.
    EXPECT_FALSE(xml::first_node(doc));
}

TEST(Xml, CheckCharactersNamesTheFileThePlaceAndTheCharacter) {
    struct Case {
        const char* text;
        const char* error;  // "": passes
    };
    // The message places the character by node: the text of an element, an attribute as
    // element/@name, or / for a node at document level such as a trailing comment.
    const Case cases[] = {
        {"<r a=\"x\">t\r\n\t<!--c--><k/></r>", ""},
        {"<r><k>\xEF\xBF\xBE</k></r>", "Cannot write the file \"f.xml\": the text of k holds the character U+FFFE, "
                                        "which an XML file cannot hold"},
        {"<r><row Topic=\"ok\" Template=\"a&#27;b\"/></r>", "row/@Template holds the character U+001B"},
        {"<r/><!--\x7F\x01-->", "the text of / holds the character U+0001"},  // DEL is allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pugi::xml_document doc;
        // Parsed as pugixml reads it: references to control characters too.
        ASSERT_FALSE(xml::load_text(doc, c.text, "in.xml"));
        std::string error;
        try {
            xml::check_characters(doc, "f.xml");
        } catch (const ProjectError& e) {
            error = e.what();
        }
        if (std::string(c.error).empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace tessera
