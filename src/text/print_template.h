// Formatted output through templates: runs of '#' are digit fields, "\  \" string fields, and
// everything else is literal text. A template is parsed once and then filled many times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "text/number.h"

namespace terravex {

// One value for a template field: a number for a digit field, a text for a string field.
class TemplateValue {
 public:
  TemplateValue(Number number) : number_(number), is_text_(false) {}  // NOLINT: implicit on purpose
  TemplateValue(std::string_view text) : number_{}, text_(text), is_text_(true) {}  // NOLINT
  TemplateValue(const char* text) : TemplateValue(std::string_view(text)) {}        // NOLINT

  bool is_text() const { return is_text_; }
  Number number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  Number number_;
  std::string_view text_;
  bool is_text_;
};

class PrintTemplate {
 public:
  struct Piece {
    enum class Type : std::uint8_t { Literal, DigitField, StringField } type;
    std::string_view literal;  // Literal: the text (points into the template's own copy)
    int positions = 0;         // DigitField: positions before the point ('#' and ',')
    int decimals = 0;          // DigitField: '#' after the point
    bool has_point = false;    // DigitField
    bool groups = false;       // DigitField: a ',' among the positions
    int width = 0;             // StringField: backslash to backslash, both included
  };

  // Parses the template text; throws std::invalid_argument for a template without fields or a
  // digit field of 25 or more characters (programming errors).
  explicit PrintTemplate(std::string_view text);
  // The same, with a name for each field in order (names that live as long as the template),
  // under which the fields are reported; throws std::invalid_argument when the count differs.
  PrintTemplate(std::string_view text, std::initializer_list<std::string_view> field_names);
  PrintTemplate(const PrintTemplate&) = delete;
  PrintTemplate& operator=(const PrintTemplate&) = delete;

  const std::vector<Piece>& pieces() const { return pieces_; }
  int field_count() const { return field_count_; }
  // The names of the fields, in order; empty for a template without names.
  const std::vector<std::string_view>& field_names() const { return field_names_; }
  // The field piece of each field, in order.
  const std::vector<const Piece*>& fields() const { return fields_; }

  // Fills the fields in order, the template starting again after its last (doc/number-rules.md);
  // out needs max_length() bytes per pass. Returns the end; a value of the wrong kind throws.
  char* Fill(const TemplateValue* values, std::size_t count, char* out) const;
  // The same for a template of digit fields alone, with numbers; throws std::invalid_argument
  // for a template with a string field.
  char* FillNumbers(const Number* values, std::size_t count, char* out) const;
  // True when the template's own text holds no control codes (its string fields' texts may).
  bool printable() const { return printable_; }
  // The room one pass over the template needs: the most bytes it can write, and the few bytes
  // beyond them that its short literals are stored over in one move.
  std::size_t max_length() const { return max_length_; }

 private:
  // A run of the template's literal text: where it starts in the padded copy, and its length.
  struct LiteralRun {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  // The template as it is filled: a step per field, with the literal text after the field.
  struct Step {
    Piece::Type type;
    bool has_point;
    bool groups;
    // DigitField: the writer of its shape, or none for a shape without one of its own.
    char* (*writer)(Number value, char* out);
    int positions;
    int decimals;
    int width;
    LiteralRun after;
  };
  void CopyLiteral(LiteralRun run, char*& out) const;
  // Writes the value into the step's digit field; returns the end.
  static char* FillDigitSlot(const Step& field, Number value, char* out);

  std::string text_;  // the template's text, then blanks that short literal moves may read
  std::vector<Piece> pieces_;
  std::vector<const Piece*> fields_;
  std::vector<std::string_view> field_names_;
  LiteralRun lead_;  // the literal text before the first field
  std::vector<Step> steps_;
  int field_count_ = 0;
  std::size_t max_length_ = 0;
  bool printable_ = true;
  bool digits_only_ = true;
};

// Room beyond a digit field's own positions and decimals that its text may take: the point,
// the mark, the sign, the excess, or the exponent form of a value that is far too wide.
constexpr std::size_t kDigitFieldSlack = 40;

// Writes a value into a digit field of this shape (doc/number-rules.md); returns the end, at
// most positions + decimals + kDigitFieldSlack bytes on.
char* FillDigitField(Number value, int positions, bool has_point, int decimals, bool groups,
                     char* out);

// The same by the digit rules alone, without the integer fast path for short exact values;
// the fast path is proven against it.
char* FillDigitFieldGeneral(Number value, int positions, bool has_point, int decimals, bool groups,
                            char* out);

}  // namespace terravex
