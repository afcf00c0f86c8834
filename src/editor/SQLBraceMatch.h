#pragma once

#include "sql/TextRange.h"

class SQLEditorTextStorage;

// The brace that a closing brace closes, among the components of its statement.
namespace SQLBraceMatch
{

// For the closing brace at range.location: true, with *into the opening brace, or with *into left
// alone when it has no partner; false when the character is no brace outside literals and comments.
bool find(const SQLEditorTextStorage &storage, TextRange range, TextRange *into);

} // namespace SQLBraceMatch
