#pragma once
// Text from outside (file names, TIFF fields) made safe to print: as the body of a JSON string,
// or as a line on a terminal, where a control character in a file name could move the cursor,
// clear the screen or hide the rest of the message.
#include <string>
#include <string_view>

// Text as the body of a JSON string: quotes and backslashes escaped, control characters as \n, \t,
// \r or \uXXXX, bytes that are not valid UTF-8 as U+FFFD.
std::string JsonEscape(std::string_view sText);

// Text for a terminal or a log: control characters (C0, DEL and C1) written as JSON writes them,
// bytes that are not valid UTF-8 as \xHH; everything else as it stands.
std::string PrintableText(std::string_view sText);
