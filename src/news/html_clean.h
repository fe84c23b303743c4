// Cleaning the article HTML of a writer who may not publish unfiltered
// markup: what an HTML5 parser finds outside the allow-list of html_allow.h
// goes; everything else stays byte for byte as submitted.
//
// Input is any bytes. The result holds, parsed again, only allowed elements
// and attributes; the engine's "[qx:...]" tags in text and in kept attribute
// values stay as they are. Each page of the body (the text between
// "[qx:page]" markers) is cleaned on its own, and no "<BR>" is left inside
// an attribute or comment, so that every page the body is cut into, at a
// marker or at a "<BR>", is clean by itself too. Cleaning a clean text
// changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::news {

// `frame_hosts`: the host names an <iframe> may load from (lower case).
std::string clean_html(std::string_view html, const std::vector<std::string>& frame_hosts);

}  // namespace orvo::news
