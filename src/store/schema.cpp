#include "store/schema.h"

#include "base/text.h"
#include "store/search_index.h"

namespace orvo::store {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS Config (
  STimeOut            INTEGER DEFAULT 20,
  Language            TEXT DEFAULT 'en',
  RemoteImageSavePath TEXT DEFAULT '',
  PhotoNews           TEXT DEFAULT '',
  YourDomain          TEXT DEFAULT '',
  WordSize            INTEGER DEFAULT 3000,
  ReviewCount         INTEGER DEFAULT 10,
  ReviewTemplet       TEXT DEFAULT ''
);

CREATE TABLE IF NOT EXISTS UserManage (
  UserID       INTEGER PRIMARY KEY,
  UserName     TEXT NOT NULL UNIQUE,
  UserPassword TEXT NOT NULL,
  Purview      TEXT,
  SystemSet    TEXT,
  CategoryID   TEXT
);

CREATE TABLE IF NOT EXISTS Category (
  CategoryID             INTEGER PRIMARY KEY,
  CategoryParent         TEXT DEFAULT '0',
  CategoryPath           TEXT,
  CategoryName           TEXT DEFAULT '',
  FileExt                TEXT DEFAULT 'htm',
  PageSize               INTEGER DEFAULT 20,
  UpParentCategory       TEXT DEFAULT '',
  NewsTemplet            TEXT DEFAULT '',
  CategoryIndexTemplet   TEXT DEFAULT '',
  CategorySubPageTemplet TEXT DEFAULT ''
);

-- Large texts (bodies, templates) stand last in their tables: a query that
-- reads the small columns of many rows then never walks their overflow pages.
CREATE TABLE IF NOT EXISTS News (
  NewsID          INTEGER PRIMARY KEY AUTOINCREMENT,
  CategoryID      TEXT,
  Title           TEXT DEFAULT '',
  sTitle          TEXT,
  TitleColor      TEXT DEFAULT '',
  sTitleColor     TEXT DEFAULT '',
  Keyword         TEXT DEFAULT '',
  InputDate       TEXT,
  Source          TEXT DEFAULT '',
  SourceUrl       TEXT DEFAULT '',
  Author          TEXT DEFAULT '',
  Editer          TEXT DEFAULT '',
  Click           INTEGER DEFAULT 0,
  FileName        TEXT DEFAULT '',
  DatePath        TEXT DEFAULT '',
  PageNo          INTEGER DEFAULT 1,
  Recommend       INTEGER DEFAULT 0,
  Auditing        INTEGER DEFAULT 0,
  InputUser       TEXT DEFAULT '',
  SpecialtyNewsID INTEGER DEFAULT 0,
  ObjUrl          TEXT,
  TitleNews       TEXT DEFAULT 'false',
  NewsRate        TEXT DEFAULT '',
  PicPath         TEXT,
  PicDepict       TEXT,
  Content         TEXT DEFAULT ''
);
CREATE INDEX IF NOT EXISTS News_Category_Page ON News (CategoryID, PageNo);
CREATE UNIQUE INDEX IF NOT EXISTS News_Category_File ON News (CategoryID, DatePath, FileName);
CREATE INDEX IF NOT EXISTS News_Auditing_Date ON News (Auditing, InputDate);
CREATE INDEX IF NOT EXISTS News_InputDate ON News (InputDate);
CREATE INDEX IF NOT EXISTS News_Specialty ON News (SpecialtyNewsID);
-- Lists show approved articles only, newest or most read first: of the whole
-- site, of one category chain, of one category sub-page, of one topic. Each
-- hands its rows over in the list's order, so a list stops after its count.
CREATE INDEX IF NOT EXISTS News_Listed_Date ON News (InputDate) WHERE Auditing <> 0;
CREATE INDEX IF NOT EXISTS News_Listed_Category ON News (CategoryID, InputDate) WHERE Auditing <> 0;
CREATE INDEX IF NOT EXISTS News_Listed_Click ON News (Click) WHERE Auditing <> 0;
CREATE INDEX IF NOT EXISTS News_Listed_Category_Click ON News (CategoryID, Click) WHERE Auditing <> 0;
CREATE INDEX IF NOT EXISTS News_Listed_Page ON News (CategoryID, PageNo, InputDate) WHERE Auditing <> 0;
CREATE INDEX IF NOT EXISTS News_Listed_Specialty ON News (SpecialtyNewsID, InputDate) WHERE Auditing <> 0;

CREATE TABLE IF NOT EXISTS Review (
  ReviewID      INTEGER PRIMARY KEY,
  NewsID        TEXT,
  PageNo        INTEGER DEFAULT 1,
  ReviewName    TEXT DEFAULT '',
  IP            TEXT DEFAULT '',
  InputDate     TEXT,
  ReviewContent TEXT DEFAULT ''
);
CREATE INDEX IF NOT EXISTS Review_News_Page ON Review (NewsID, PageNo, InputDate);
-- The reviews of one address in the last minute, counted before each new one.
CREATE INDEX IF NOT EXISTS Review_Address_Date ON Review (IP, InputDate);

CREATE TABLE IF NOT EXISTS SpecialtyCategory (
  SpecialtyID   INTEGER PRIMARY KEY,
  SpecialtyPath TEXT DEFAULT '',
  FileExt       TEXT DEFAULT 'htm'
);

CREATE TABLE IF NOT EXISTS SpecialtyNews (
  SpecialtyNewsID INTEGER PRIMARY KEY AUTOINCREMENT,
  SpecialtyID     INTEGER,
  Title           TEXT DEFAULT '',
  FileName        TEXT DEFAULT '',
  InputDate       TEXT,
  Content         TEXT DEFAULT ''
);

CREATE TABLE IF NOT EXISTS IndexManage (
  IndexPath    TEXT,
  AtUp         INTEGER DEFAULT -1,
  IndexTemplet TEXT DEFAULT ''
);

CREATE TABLE IF NOT EXISTS UrlManage (
  UrlID   INTEGER PRIMARY KEY,
  UrlName TEXT,
  UrlPath TEXT
);

CREATE TABLE IF NOT EXISTS SourceManage (
  SourceName TEXT,
  SourceUrl  TEXT DEFAULT ''
);
)sql";

// Columns that later versions added to a table: a database made before them
// gains them, with their defaults, when the schema step runs again.
struct AddedColumn {
  const char* table;
  const char* name;
  const char* type;
};
constexpr AddedColumn kAddedColumns[] = {
    // One view per address and article a minute; off (0) by default.
    {"Config", "ClickOnce", "INTEGER DEFAULT 0"},
    // The look of the search page; "" for the built-in one.
    {"Config", "SearchTemplet", "TEXT DEFAULT ''"},
    // Readers' reviews wait for approval in the console; off (0) by default.
    {"Config", "ReviewAudit", "INTEGER DEFAULT 0"},
    // Approved (-1) reviews show on the site; rows made before this column count as approved.
    {"Review", "Auditing", "INTEGER DEFAULT -1"},
};

bool has_column(Database& db, const char* table, const char* name) {
  for (Cursor c = db.query(std::string("SELECT name FROM pragma_table_info('") + table + "')");
       !c.eof(); c.next())
    if (text::iequals(c.field(0).text(), name)) return true;
  return false;
}

}  // namespace

void create_schema(Database& db) {
  db.transaction([&] {
    db.execute_script(kSchema);
    // Table and column names are the constants above, never input.
    for (const AddedColumn& c : kAddedColumns)
      if (!has_column(db, c.table, c.name))
        db.execute(std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.name + " " + c.type);
    create_search_index(db);
  });
}

}  // namespace orvo::store
