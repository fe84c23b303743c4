// The article cleaner: ordinary markup and the engine's tags pass byte for
// byte; what could run script on the public pages goes, however it is
// spelled, and nothing of it comes back on a page the body is cut into.
#include "news/html_clean.h"

#include <gtest/gtest.h>

#include "news/html_allow.h"
#include "news/html_depth.h"

namespace orvo::testing {
namespace {

const std::vector<std::string> kFrameHosts = {"www.video.example", "maps.example"};

std::string clean(const std::string& html) {
  return news::clean_html(html, kFrameHosts);
}

TEST(HtmlClean, OrdinaryMarkupPassesUnchanged) {
  // Each body is its own expected result, so the cleaner must leave the source text alone where
  // nothing is to be removed. Writing the parsed tree back would fail here: a parser adds the
  // tbody that was not written, moves loose text out of a table, closes open paragraphs and
  // reorders misnested tags. Upper-case names, unquoted values and the engine's tags must likewise
  // come back as they were.
  const char* const kOrdinary[] = {
      "",
      "Plain text with an ampersand & a < sign, [qx:title] and 1 > 0",
      "<p>The council voted to build a new public library by the river.</p>",
      "<P ALIGN=center><B>Bold</B>, <STRONG>strong</STRONG>, <i>i</i>, <EM>em</EM>, <u>u</u></P>",
      "Line one<BR>Line two<br>Line three<br/>four<br />",
      "<p>one<p>two<li>loose",
      "<a href=\"http://news.example/a.htm\" target=_blank title='A &amp; B'>link</a> "
      "<a href=\"https://news.example/b?x=1&amp;y=2#top\">s</a> <a href=\"../c/d.htm\">rel</a> "
      "<a href=\"//cdn.example/e\">proto</a> <a name=\"top\" id=\"top\"></a> <a "
      "href=\"#top\">up</a>",
      "<img src=\"/UploadFiles/20261221_1.jpg\" alt=\"\" width=\"300\" height=200 border=0 "
      "align=left hspace=4 vspace=4>",
      "<img src=\"data:image/png;base64,iVBORw0KGgo=\">",
      "<img src=\"/UploadFiles/up_1.jpg\" srcset=\"/UploadFiles/up_1-w320.jpg 320w, "
      "/UploadFiles/up_1.jpg 800w\" sizes=\"(max-width: 720px) 100vw, 720px\" alt=\"Bridge\" "
      "width=\"800\" height=\"600\" loading=\"lazy\">",
      "<ul><li>a</li><li>b</li></ul><ol start=3 type=a><li value=4>c</ol><dl><dt>t<dd>d</dl>",
      "<h1>H1</h1><h2>H2</h2><h3>H3</h3><h4>h4</h4><h5>h5</h5><h6>h6</h6><hr noshade size=1>",
      "<blockquote cite=\"https://source.example/\"><p>Quoted.</p></blockquote><pre>  code\n</pre>",
      "<TABLE width=\"100%\" border=1 cellpadding=2 cellspacing=0 bgcolor=#ffffff>"
      "<caption>c</caption><thead><tr><th colspan=2>h</th></tr></thead>"
      "<tbody><tr><td valign=top nowrap>a</td><td rowspan=1 style=\"width:50%\">b</td></tr>"
      "</tbody></TABLE>",
      "<table><tr><td>no tbody written</td></tr>text the parser moves</table>",
      "<div class=\"box\" style=\"color: red; background: url('/img/bg.png') no-repeat; "
      "font-family: 'Arial', sans-serif\"><span style=\"font-weight:bold\">x</span></div>",
      "<font color=red face=\"SimSun\" size=3>旧的字体</font><center>c</center>",
      "<b><i>misnested</b> still as written</i>",
      "<!-- an editor's comment --><p>after</p>",
      "<sub>2</sub><sup>3</sup><small>s</small><big>b</big><s>s</s><strike>s</strike><del>d</del>"
      "<ins>i</ins><code>c</code><kbd>k</kbd><abbr title=t>a</abbr><cite>c</cite><q>q</q>",
      "<figure><img src=\"a.jpg\"><figcaption>Caption</figcaption></figure>",
      "<iframe src=\"https://www.video.example/embed/123\" width=\"560\" height=\"315\" "
      "frameborder=\"0\" allowfullscreen></iframe>",
      "<video src=\"/v/clip.mp4\" controls width=320 poster=\"/v/clip.jpg\"></video>",
      "<div>first page[qx:page]second page</div>",
      "[qx:page][qx:page]<p>[qx:newspath] [QX:Title]</p>[qx:page]",
      "<p><a href=\"[qx:newspath]\"><img src=\"[qx:picpath]\" alt=\"[qx:title]\"></a></p>",
      "<p>中文正文，包括“引号”和全角字符。</p>",
  };
  for (const char* body : kOrdinary) EXPECT_EQ(clean(body), body) << body;
}

// One body and the exact text that must remain of it; an empty string means that nothing may be
// left.
struct Hostile {
  const char* body;
  const char* cleaned;
};

TEST(HtmlClean, HostileMarkupIsTakenOut) {
  // Removal has three sizes. A refused attribute goes alone: "<img src=x onerror=alert(1)>"
  // becomes "<img src=x>". A dropped element goes with its contents, as script, svg and form do.
  // An unwrapped one loses only its tags: "<o:p>Word</o:p>" leaves "Word". An address is judged as
  // a browser reads it, after character references, tabs and letter case are resolved, and one bad
  // address in a srcset takes the whole attribute.
  const Hostile kCases[] = {
      {"<p>x</p><script>fetch('/admin/base/UserManage.asp',{method:'POST'})</script><p>y</p>",
       "<p>x</p><p>y</p>"},
      {"<SCRIPT SRC=//evil.example/x.js></SCRIPT>t", "t"},
      {"<img src=x onerror=alert(1)>", "<img src=x>"},
      {"<img src=x ONERROR=\"alert(1)\" alt=a>", "<img src=x alt=a>"},
      {"<img src=a onerror=x onerror=y>", "<img src=a>"},
      {"<a href=\"javascript:alert(1)\">a</a>", "<a>a</a>"},
      {"<img src=\"a.jpg\" srcset=\"b.jpg 320w, javascript:alert(1) 640w\">",
       "<img src=\"a.jpg\">"},
      {"<img srcset=\"b.jpg 1x,javascript:alert(1) 2x\">", "<img>"},
      {"<img srcset=\"data:text/html,x 1x\">", "<img>"},
      {"<a href=\"JaVaScRiPt:alert(1)\">a</a>", "<a>a</a>"},
      {"<a href=\"jav&#x61;script:alert(1)\">a</a>", "<a>a</a>"},
      {"<a href=\"java\tscript:alert(1)\">a</a>", "<a>a</a>"},
      {"<a href=\" \x01javascript:alert(1)\">a</a>", "<a>a</a>"},
      {"<a href=\"vbscript:x\">a</a><a href=\"data:text/html,<script>x</script>\">b</a>",
       "<a>a</a><a>b</a>"},
      {"<img src=\"data:image/svg+xml,<svg onload=alert(1)>\">", "<img>"},
      {"<p style=\"width: expression(alert(1))\">a</p>", "<p>a</p>"},
      {"<p style=\"width: expr/**/ession(alert(1))\">a</p>", "<p>a</p>"},
      {"<p style=\"background:url(javascript:alert(1))\">a</p>", "<p>a</p>"},
      {"<p style=\"background:url( 'java script:alert(1)' )\">a</p>", "<p>a</p>"},
      {"<p style=\"background:u\\72l(javascript:alert(1))\">a</p>", "<p>a</p>"},
      {"<p style=\"behavior:url(x.htc);-moz-binding:url(x.xml#y)\">a</p>", "<p>a</p>"},
      {"<iframe src=\"https://evil.example/\"></iframe>t", "t"},
      {"<iframe src=\"https://www.video.example@evil.example/\"></iframe>t", "t"},
      {"<iframe src=\"https://www.video.example.evil.example/\"></iframe>t", "t"},
      {"<iframe src=\"javascript:alert(1)\"></iframe>t", "t"},
      {"<iframe srcdoc=\"<script>alert(1)</script>\" src=\"https://maps.example/m\"></iframe>",
       "<iframe src=\"https://maps.example/m\"></iframe>"},
      {"<iframe src=\"https://maps.example/m\"><img src=x onerror=alert(1)></iframe>",
       "<iframe src=\"https://maps.example/m\"></iframe>"},
      {"<object data=\"x.swf\"><param name=a value=b></object><embed src=\"x.swf\">t", "t"},
      {"<svg><script>alert(1)</script><a xlink:href=\"javascript:x\">s</a></svg>t", "t"},
      {"<svg onload=alert(1)>", ""},
      {"<math><mtext><img src=x onerror=alert(1)></mtext></math>", ""},
      {"<style>body{background:url(javascript:x)}</style>t", "t"},
      {"<body onload=alert(1)>t", "t"},
      {"x<body title=\">\" onload=alert(1)>y", "x\" onload=alert(1)>y"},
      {"<form action=\"/admin/base/UserManage.asp\"><input name=UserName value=x>"
       "<button>go</button></form>t",
       "t"},
      {"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>", ""},
      {"<textarea><img src=x onerror=alert(1)></textarea>", ""},
      {"<meta http-equiv=refresh content=\"0;url=javascript:x\"><link rel=stylesheet href=x>"
       "<base href=\"https://evil.example/\">t",
       "t"},
      {"<template><img src=x onerror=alert(1)></template>t", "t"},
      {"<div onmouseover=\"alert(1)\" class=c>d</div>", "<div class=c>d</div>"},
      {"<o:p>Word</o:p><xml>w</xml>", "Wordw"},
      // Pages are cut at the markers and at "<BR>": no page may open with markup
      // that was inside an attribute or a comment of the whole body.
      {"<img title=\"[qx:page]<img src=x onerror=alert(1)>\">", "[qx:page]<img src=x>\">"},
      {"<img title=\"<BR><img src=x onerror=alert(1)>\">",
       "<img title=\"&lt;BR&gt;&lt;img src=x onerror=alert(1)&gt;\">"},
      {"<!--<BR><img src=x onerror=alert(1)>-->t", "t"},
      // What is taken out can join a marker, which then cuts the page.
      {"one[qx<o:p>:page]<b>two</b>", "one[qx:page]<b>two</b>"},
      // A repeated attribute is not among the parsed ones, but its text is in the tag.
      {"<img title=a title=\"<BR><img src=x onerror=alert(1)>\">", "<img title=a>"},
      {"<!-- --!><img src=x onerror=alert(1)> -->", "<img src=x> -->"},
  };
  for (const Hostile& c : kCases) {
    const std::string out = clean(c.body);
    EXPECT_EQ(out, c.cleaned) << c.body;
    // Cleaning must settle in one pass. If taking a piece out joined its neighbours into new
    // markup that is refused, the second pass would change the text again and this would fail.
    EXPECT_EQ(clean(out), out) << "cleaned twice: " << c.body;
  }
}

std::string repeated(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// The parser's work grows with the square of the depth: markup nested
// deeper than any article is kept as text, found without parsing it, and
// however the nesting is hidden from a look that does not tokenize.
TEST(HtmlClean, MarkupNestedTooDeepIsKeptAsText) {
  // Every part leaves at least one element open, while several look closed to a plain search for
  // "</div>". The slash in "<div/>" closes nothing in HTML, an end tag inside a comment or a
  // quoted value is no tag, and "<!-->" is a complete comment, so the div after it is real.
  for (const std::string& part : {std::string("<div>"), std::string("<b>"), std::string("<div/>"),
                                  std::string("<table><tr><td>"), std::string("<div><!--</div>-->"),
                                  std::string("<!--><div>"), std::string("<div title='></div>'>"),
                                  std::string("<div title=\"></div>\">"), std::string("<svg><tr>"),
                                  std::string("<math><style><mi>")}) {
    // With 2000 copies the depth is at least 2000, far above the 512 asked about, whichever part
    // is used.
    const std::string deep = repeated(part, 2000);
    EXPECT_FALSE(news::nesting_within(deep, 512)) << part;
    const std::string out = clean(deep);
    // No "<" may remain at all: the body is not cut at the limit or cleaned in part, it turns into
    // text as a whole.
    EXPECT_EQ(out.find('<'), std::string::npos) << part;
  }
  // The limit is on depth, not on length. The blocks stand side by side, and the second li ends
  // the first without an end tag, so 2000 copies go no deeper than one and the body passes
  // unchanged.
  const std::string wide = repeated("<p>a <b>b</b> <i>i</i></p><ul><li>x<li>y</ul>", 2000);
  EXPECT_TRUE(news::nesting_within(wide, 8));
  EXPECT_EQ(clean(wide), wide);
  // Nesting that is deep but under the limit is accepted: 500 open divs against 512.
  EXPECT_TRUE(news::nesting_within(repeated("<div>", 500) + repeated("</div>", 500), 512));
  // "=" in front of a name opens no value: the end tag after it is one.
  EXPECT_TRUE(news::nesting_within(repeated("<div =\"></div>\">", 2000), 512));
}

TEST(HtmlClean, UrlAndFrameChecks) {
  // The scheme is compared without regard to case.
  EXPECT_TRUE(news::allowed_url("HTTP://a.example/"));
  // A colon after a slash belongs to the path, so this is a relative address and not one with the
  // scheme "a/b".
  EXPECT_TRUE(news::allowed_url("a/b:c"));
  // A scheme need not run script to be refused.
  EXPECT_FALSE(news::allowed_url("mailto:x@example.com"));
  // Browsers drop tabs and line breaks inside an address and skip them in front of it, so this one
  // reads as "javascript:alert(1)" and must be judged in that form.
  EXPECT_FALSE(news::allowed_url("\n\tjava\nscript:alert(1)"));
  // A comma ends an address only where white space or the end of the address's run of characters
  // follows it: "a.jpg, b.jpg 2x" gives two addresses, "a.jpg,b.jpg 2x" the single one
  // "a.jpg,b.jpg". After the address, a comma ends the descriptors, except inside parentheses, so
  // "(junk, more)" does not yield an address "more)".
  const struct {
    const char* srcset;
    std::vector<std::string> addresses;
  } srcsets[] = {
      {"a.jpg 320w, b.jpg 640w", {"a.jpg", "b.jpg"}},
      {" a.jpg, b.jpg 2x , c.jpg", {"a.jpg", "b.jpg", "c.jpg"}},
      {"a.jpg,b.jpg 2x", {"a.jpg,b.jpg"}},
      {"a,b.jpg 1x", {"a,b.jpg"}},
      {"a.jpg 1x (junk, more), b.jpg", {"a.jpg", "b.jpg"}},
      {"", {}},
  };
  for (const auto& c : srcsets)
    EXPECT_EQ(news::srcset_addresses(c.srcset), c.addresses) << c.srcset;
  // An address without a scheme still names a host, and that host is what counts.
  EXPECT_TRUE(news::frame_source_allowed("//maps.example/x", kFrameHosts));
  // Letter case and the explicit port 443 do not keep a listed host from matching.
  EXPECT_TRUE(news::frame_source_allowed("https://MAPS.example:443/x", kFrameHosts));
  // Browsers read a backslash as a slash here, so the host is evil.example and "@maps.example"
  // only part of the path. Taking the text after the "@" as the host would let the frame through.
  EXPECT_FALSE(news::frame_source_allowed("https:\\\\evil.example\\@maps.example/", kFrameHosts));
  // A path on the site itself names no host, so nothing in the list can match it.
  EXPECT_FALSE(news::frame_source_allowed("/local/frame.htm", kFrameHosts));
  // Commas, spaces and line breaks all separate hosts, the names are put in lower case, and the
  // empty pieces between and after commas give no entry.
  EXPECT_EQ(news::frame_hosts_of(" a.example, B.example\nc.example,,"),
            (std::vector<std::string>{"a.example", "b.example", "c.example"}));
  EXPECT_TRUE(news::plain_frame_hosts("www.video.example maps.example"));
  // The check looks at the list as it was typed: quotes, angle brackets and slashes have no place
  // in a host name, so one such entry refuses the whole text.
  EXPECT_FALSE(news::plain_frame_hosts("evil.example/\"><script>"));
}

}  // namespace
}  // namespace orvo::testing
