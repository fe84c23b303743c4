/*
 * Fills a database with rows computed from a counter, and builds a template string from filler
 * text and loop blocks. Neither function uses a clock or random numbers, so the same arguments
 * give the same rows and the same text. The schema is created first, and the rows then go in
 * together in one transaction.
 */
#include "site_generator.h"

#include <cstdio>

#include "store/schema.h"

namespace orvo::bench {

void generate_site(store::Database& db, int articles) {
  store::create_schema(db);
  db.transaction([&] {
    db.execute(
        "INSERT INTO Config (STimeOut, Language, PhotoNews) VALUES (20, 'en', '<i>photo</i>')");
    for (int id = 1; id <= 10; ++id)
      db.execute(
          "INSERT INTO Category (CategoryID, CategoryParent, CategoryPath, CategoryName) VALUES "
          "(?, ?, ?, ?)",
          {id, id >= 8 ? "1" : "0", "cat" + std::to_string(id), "Category " + std::to_string(id)});
    for (int i = 0; i < articles; ++i) {
      const int category = 1 + i % 10;
      // An article in a category below 1 carries the parent first: i = 7 gives category 8 and the
      // chain "1,8", while i = 2 gives plain "3".
      const std::string chain =
          category >= 8 ? "1," + std::to_string(category) : std::to_string(category);
      char date[32], file[16], folder[16];
      // The day stays at 28 or less, so it exists in every month. Month and day repeat together
      // after 84 articles.
      std::snprintf(date, sizeof date, "2025-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28,
                    i % 24, i % 60, (i / 60) % 60);
      std::snprintf(file, sizeof file, "%02d%02d%02d", i % 24, i % 60, (i / 60) % 60);
      std::snprintf(folder, sizeof folder, "2025%02d%02d", 1 + i % 12, 1 + i % 28);
      db.execute(
          "INSERT INTO News (CategoryID, Title, Content, Keyword, InputDate, FileName, DatePath, "
          "PageNo, Click, "
          "Auditing, NewsRate, Author) VALUES (?, ?, ?, 'bench', ?, ?, ?, ?, ?, -1, '123', "
          "'Bench')",
          {chain, "Generated article number " + std::to_string(i),
           std::string(i % 3 == 0 ? "<IMG src=x>" : "") + "<p>Body of article " +
               std::to_string(i) + "</p>",
           date, file, folder, 1 + i / 200, i * 7 % 1000});
    }
  });
}

std::string generate_template(size_t bytes, int blocks) {
  std::string out = "<html><head><title>[QX:Title]</title></head><body>\n";
  const std::string filler = "<p>Some Index text with a Picture and HotNews words in it.</p>\n";
  // `blocks` must be above zero, as it is the divisor here.
  const size_t per_block = bytes / static_cast<size_t>(blocks);
  for (int b = 0; b < blocks; ++b) {
    // Filler goes in whole lines, so a block passes its target by less than one line, and the loop
    // markup comes on top.
    const size_t target = out.size() + per_block;
    while (out.size() < target) out += filler;
    out += "[QX:LOOP qx:categoryid=" + std::to_string(1 + b % 10) +
           ",qx:newscount=10,qx:titlenum=20,qx:newstype=" + (b % 2 ? "HotNews" : "cindex") +
           "]<li><a href=\"[qx:newspath]\">[qx:title]</a> [qx:year]-[qx:month]-[qx:day] "
           "[qx:picsign]</li>[/qx:loop]\n";
  }
  return out + "</body></html>\n";
}

}  // namespace orvo::bench
