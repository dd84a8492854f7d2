#pragma once
// The tool speaks English: the reader and the writer show the viewer's fixed texts, and each of
// them is printed as the English text of one table.
#include <string>

// The English text for a text the reader or the writer showed. A text the table lacks is never
// printed as it is: it becomes a general refusal, so no text meant for the viewer reaches the
// tool's output.
std::string EnglishMessage(const std::string& sShown);

// The English text the tool prints when the reader says it found no file at the path.
std::string EnglishFileNotFound();
