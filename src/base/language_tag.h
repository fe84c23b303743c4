// The language of a page as HTML's `lang` wants it: a BCP 47 tag made from a
// site's language code (the name of its language file). Codes that already
// are tags ("en", "zh-CN", "pt_BR") keep their subtags, with "_" read as "-";
// a few names older sites give their files ("chinese", "gb2312", "big5", ...)
// map to their tag; anything else gives "en", the language of the built-in
// fallback texts.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

std::string language_tag(std::string_view language_code);

}  // namespace orvo
