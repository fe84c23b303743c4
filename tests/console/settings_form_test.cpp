/*
 * Checks what the settings form accepts. settings_problems returns a map from form field to
 * reason, empty when all is well, and the tests start from one valid set of values and spoil a
 * single member at a time. The host and port rule behind the domain field is also tested directly
 * through site_address.
 */
#include "console/settings/settings_form.h"

#include <gtest/gtest.h>

#include "site/site_address.h"

namespace orvo::console {
namespace {

// Numbers are kept as text, as a form sends them, so that malformed ones such as "1e3" can reach
// the check. This set must stay valid, or the table test below would report extra problems.
Settings good() {
  Settings s;
  s.language = "en";
  s.timeout = "20";
  s.domain = "localhost:8080";
  s.word_size = "3000";
  s.review_count = "10";
  s.image_folder = "UploadFiles/remote";
  s.index_path = "index.htm";
  return s;
}

TEST(SettingsForm, GoodSettingsHaveNoProblem) {
  EXPECT_TRUE(settings_problems(good(), {"en", "zh-CN"}).empty());
  Settings no_images = good();
  no_images.image_folder = "";  // localisation off
  EXPECT_TRUE(settings_problems(no_images, {"en"}).empty());
}

TEST(SettingsForm, EachBadValueNamesItsFieldAndReason) {
  // Each row names the member to spoil through a pointer to member, the bad value, and the
  // expected field and reason. "de" is bad only because it is not among the languages passed in.
  // "1234567890" would fit a 32-bit int but is still refused, as are a sign and a zero timeout.
  const struct {
    std::string Settings::*member;
    const char* value;
    const char* field;
    const char* reason;
  } cases[] = {
      {&Settings::language, "de", "Language", "BadLanguage"},
      {&Settings::language, "", "Language", "BadLanguage"},
      {&Settings::timeout, "0", "STimeOut", "BadWholeNumber"},
      {&Settings::timeout, "+5", "STimeOut", "BadWholeNumber"},
      {&Settings::timeout, "1234567890", "STimeOut", "BadWholeNumber"},
      {&Settings::word_size, "1e3", "WordSize", "BadWholeNumber"},
      {&Settings::review_count, "", "ReviewCount", "BadWholeNumber"},
      {&Settings::domain, "a b", "YourDomain", "BadDomain"},
      {&Settings::domain, "host:123456", "YourDomain", "BadDomain"},
      {&Settings::domain, "host/path", "YourDomain", "BadDomain"},
      {&Settings::image_folder, "..", "RemoteImageSavePath", "BadFolder"},
      {&Settings::image_folder, "a/", "RemoteImageSavePath", "BadFolder"},
      {&Settings::index_path, "a/../../x.htm", "IndexPath", "BadIndexPath"},
      {&Settings::index_path, "C:\\index.htm", "IndexPath", "BadIndexPath"},
  };
  for (const auto& c : cases) {
    Settings s = good();
    s.*c.member = c.value;
    // The whole map is compared, so a bad value must report its own field and nothing else.
    const std::map<std::string, std::string> expected = {{c.field, c.reason}};
    EXPECT_EQ(settings_problems(s, {"en", "zh-CN"}), expected) << c.field << " " << c.value;
  }
}

// An IPv6 address needs its brackets before the port. Refused are an empty text, a scheme, a path,
// markup characters, a colon without a port, and a name of 256 characters.
TEST(SiteAddress, HostsAndPortsOnly) {
  for (const char* good : {"example.com", "localhost:8080", "127.0.0.1:80", "[::1]:8080"})
    EXPECT_TRUE(site::site_address(good)) << good;
  const std::string too_long(256, 'a');
  for (const std::string& bad :
       {std::string(), std::string("http://x"), std::string("x.example/path"),
        std::string("x\"><b>"), std::string("x:"), too_long})
    EXPECT_FALSE(site::site_address(bad)) << bad;
}

}  // namespace
}  // namespace orvo::console
