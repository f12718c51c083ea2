// SVG documents read back for the map's tests: parsed with libxml2 and searched with XPath
// (the prefix "s" names the SVG namespace), and checked with xmllint as a user's tools would.
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/needed_program.h"

namespace terravex::testkit {

class SvgDocument {
 public:
  explicit SvgDocument(const std::string& text)
      : doc_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "map.svg", nullptr,
                           XML_PARSE_NONET)) {
    if (doc_ == nullptr) throw std::runtime_error("the SVG is not well-formed XML");
  }
  ~SvgDocument() { xmlFreeDoc(doc_); }
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;

  // The elements the expression selects, in document order.
  std::vector<xmlNodePtr> Find(const std::string& xpath, xmlNodePtr from = nullptr) const {
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(
        xmlXPathNewContext(doc_), xmlXPathFreeContext);
    xmlXPathRegisterNs(context.get(), BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
    if (from != nullptr) context->node = from;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context.get()), xmlXPathFreeObject);
    if (result == nullptr) throw std::runtime_error("bad XPath " + xpath);
    std::vector<xmlNodePtr> nodes;
    if (result->nodesetval != nullptr) {
      for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
        nodes.push_back(result->nodesetval->nodeTab[i]);
      }
    }
    return nodes;
  }

  // The one element the expression selects; fails the test when there are none or several.
  xmlNodePtr One(const std::string& xpath, xmlNodePtr from = nullptr) const {
    std::vector<xmlNodePtr> nodes = Find(xpath, from);
    if (nodes.size() != 1) {
      throw std::runtime_error(std::to_string(nodes.size()) + " elements for " + xpath);
    }
    return nodes[0];
  }

  // An attribute by its name; "xlink:" names one of the XLink namespace.
  static std::string Attribute(xmlNodePtr node, const char* name) {
    constexpr std::string_view kXlink = "xlink:";
    // The local name is copied, not pointed into: GCC's bounds warning under the sanitizers
    // takes name + 6 for a read past a short literal even where that branch is never taken.
    const std::string_view full(name);
    const std::string local(full.starts_with(kXlink) ? full.substr(kXlink.size()) : full);
    xmlChar* value =
        full.starts_with(kXlink)
            ? xmlGetNsProp(node, BAD_CAST local.c_str(), BAD_CAST "http://www.w3.org/1999/xlink")
            : xmlGetProp(node, BAD_CAST local.c_str());
    if (value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
  }
  static double Number(xmlNodePtr node, const char* name) {
    std::string text = Attribute(node, name);
    if (text.empty()) throw std::runtime_error(std::string("no attribute ") + name);
    return std::stod(text);
  }
  static std::string Text(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
  }

 private:
  xmlDocPtr doc_;
};

// xmllint --noout over the document, written to a file of its own: success, or what it said.
inline ::testing::AssertionResult XmllintAccepts(const std::string& svg_text) {
  if (std::optional<std::string> missing = MissingProgram("xmllint")) {
    return ::testing::AssertionFailure() << *missing;
  }
  static int files = 0;
  std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("terravex-map-" + std::to_string(::getpid()) + "-" + std::to_string(++files) + ".svg");
  std::ofstream(path, std::ios::binary) << svg_text;
  std::string command = "xmllint --noout '" + path.string() + "' 2>&1";
  std::string said;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return ::testing::AssertionFailure() << "xmllint could not be started";
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  int status = pclose(pipe);
  std::filesystem::remove(path);
  if (status != 0)
    return ::testing::AssertionFailure() << "xmllint: status " << status << "\n" << said;
  return ::testing::AssertionSuccess();
}

}  // namespace terravex::testkit
