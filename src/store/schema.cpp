#include "store/schema.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "store/instance_identity.h"
#include "store/keyed_lock.h"
#include "store/media_tables.h"
#include "store/newsroom_tables.h"
#include "store/page_deps.h"
#include "store/publish_marks.h"
#include "store/publish_queue.h"
#include "store/search_index.h"
#include "store/shared_tables.h"

namespace orvo::store {

namespace {

enum class Type {
  kKey,      // an integer key assigned on insertion when none is given
  kAutoKey,  // the same, never reusing the key of a deleted row
  kInteger,
  kText,
};

struct Column {
  const char* name;
  Type type;
  const char* tail = "";  // constraint and default, the same on both engines
};

struct Table {
  const char* name;
  std::vector<Column> columns;
};

// Large texts (bodies, templates) stand last in their tables: a query that
// reads the small columns of many rows then never walks their overflow pages.
const std::vector<Table>& tables() {
  static const std::vector<Table> kTables = {
      {"Config",
       {{"STimeOut", Type::kInteger, "DEFAULT 20"},
        {"Language", Type::kText, "DEFAULT 'en'"},
        {"RemoteImageSavePath", Type::kText, "DEFAULT ''"},
        {"PhotoNews", Type::kText, "DEFAULT ''"},
        {"YourDomain", Type::kText, "DEFAULT ''"},
        {"WordSize", Type::kInteger, "DEFAULT 3000"},
        {"ReviewCount", Type::kInteger, "DEFAULT 10"},
        {"ReviewTemplet", Type::kText, "DEFAULT ''"},
        {"RevisionKeep", Type::kInteger, "DEFAULT 50"},
        {"MediaPixelLimit", Type::kInteger, "DEFAULT 40000000"}}},
      {"UserManage",
       {{"UserID", Type::kKey},
        {"UserName", Type::kText, "NOT NULL UNIQUE"},
        {"UserPassword", Type::kText, "NOT NULL"},
        {"Purview", Type::kText},
        {"SystemSet", Type::kText},
        {"CategoryID", Type::kText}}},
      {"Category",
       {{"CategoryID", Type::kKey},
        {"CategoryParent", Type::kText, "DEFAULT '0'"},
        {"CategoryPath", Type::kText},
        {"CategoryName", Type::kText, "DEFAULT ''"},
        {"FileExt", Type::kText, "DEFAULT 'htm'"},
        {"PageSize", Type::kInteger, "DEFAULT 20"},
        {"UpParentCategory", Type::kText, "DEFAULT ''"},
        {"NewsTemplet", Type::kText, "DEFAULT ''"},
        {"CategoryIndexTemplet", Type::kText, "DEFAULT ''"},
        {"CategorySubPageTemplet", Type::kText, "DEFAULT ''"}}},
      {"News",
       {{"NewsID", Type::kAutoKey},
        {"CategoryID", Type::kText},
        {"Title", Type::kText, "DEFAULT ''"},
        {"sTitle", Type::kText},
        {"TitleColor", Type::kText, "DEFAULT ''"},
        {"sTitleColor", Type::kText, "DEFAULT ''"},
        {"Keyword", Type::kText, "DEFAULT ''"},
        {"InputDate", Type::kText},
        {"Source", Type::kText, "DEFAULT ''"},
        {"SourceUrl", Type::kText, "DEFAULT ''"},
        {"Author", Type::kText, "DEFAULT ''"},
        {"Editer", Type::kText, "DEFAULT ''"},
        {"Click", Type::kInteger, "DEFAULT 0"},
        {"FileName", Type::kText, "DEFAULT ''"},
        {"DatePath", Type::kText, "DEFAULT ''"},
        {"PageNo", Type::kInteger, "DEFAULT 1"},
        {"Recommend", Type::kInteger, "DEFAULT 0"},
        {"Auditing", Type::kInteger, "DEFAULT 0"},
        {"InputUser", Type::kText, "DEFAULT ''"},
        {"SpecialtyNewsID", Type::kInteger, "DEFAULT 0"},
        {"ObjUrl", Type::kText},
        {"TitleNews", Type::kText, "DEFAULT 'false'"},
        {"NewsRate", Type::kText, "DEFAULT ''"},
        {"PicPath", Type::kText},
        {"PicDepict", Type::kText},
        {"RowVersion", Type::kInteger, "DEFAULT 0"},
        {"ChangedBy", Type::kText, "DEFAULT ''"},
        {"ChangedAt", Type::kText, "DEFAULT ''"},
        {"Content", Type::kText, "DEFAULT ''"}}},
      {"Review",
       {{"ReviewID", Type::kKey},
        {"NewsID", Type::kText},
        {"PageNo", Type::kInteger, "DEFAULT 1"},
        {"ReviewName", Type::kText, "DEFAULT ''"},
        {"IP", Type::kText, "DEFAULT ''"},
        {"InputDate", Type::kText},
        {"ReviewContent", Type::kText, "DEFAULT ''"}}},
      {"SpecialtyCategory",
       {{"SpecialtyID", Type::kKey},
        {"SpecialtyPath", Type::kText, "DEFAULT ''"},
        {"FileExt", Type::kText, "DEFAULT 'htm'"}}},
      {"SpecialtyNews",
       {{"SpecialtyNewsID", Type::kAutoKey},
        {"SpecialtyID", Type::kInteger},
        {"Title", Type::kText, "DEFAULT ''"},
        {"FileName", Type::kText, "DEFAULT ''"},
        {"InputDate", Type::kText},
        {"Content", Type::kText, "DEFAULT ''"}}},
      {"IndexManage",
       {{"IndexPath", Type::kText},
        {"AtUp", Type::kInteger, "DEFAULT -1"},
        {"IndexTemplet", Type::kText, "DEFAULT ''"}}},
      {"UrlManage", {{"UrlID", Type::kKey}, {"UrlName", Type::kText}, {"UrlPath", Type::kText}}},
      {"SourceManage", {{"SourceName", Type::kText}, {"SourceUrl", Type::kText, "DEFAULT ''"}}},
  };
  return kTables;
}

struct Index {
  const char* name;
  const char* table;
  const char* columns;
  const char* where = "";
  bool unique = false;
};

// Lists show approved articles only, newest or most read first: of the whole
// site, of one category chain, of one category sub-page, of one topic. Each
// hands its rows over in the list's order, so a list stops after its count.
const std::vector<Index>& indexes() {
  static const std::vector<Index> kIndexes = {
      {"News_Category_Page", "News", "CategoryID, PageNo"},
      {"News_Category_File", "News", "CategoryID, DatePath, FileName", "", true},
      {"News_Auditing_Date", "News", "Auditing, InputDate"},
      {"News_InputDate", "News", "InputDate"},
      {"News_Specialty", "News", "SpecialtyNewsID"},
      {"News_Listed_Date", "News", "InputDate", "Auditing <> 0"},
      {"News_Listed_Category", "News", "CategoryID, InputDate", "Auditing <> 0"},
      {"News_Listed_Click", "News", "Click", "Auditing <> 0"},
      {"News_Listed_Category_Click", "News", "CategoryID, Click", "Auditing <> 0"},
      {"News_Listed_Page", "News", "CategoryID, PageNo, InputDate", "Auditing <> 0"},
      {"News_Listed_Specialty", "News", "SpecialtyNewsID, InputDate", "Auditing <> 0"},
      // The console's list of every category, sorted by title, writer or last changer
      // (store/newsroom_list.h); by date, state and category it walks the ones above.
      {"News_Title", "News", "Title"},
      {"News_InputUser", "News", "InputUser"},
      {"News_ChangedBy", "News", "ChangedBy"},
      {"Review_News_Page", "Review", "NewsID, PageNo, InputDate"},
      // The reviews of one address in the last minute, counted before each new one.
      {"Review_Address_Date", "Review", "IP, InputDate"},
  };
  return kIndexes;
}

// SQLite ends every index with the row's key, so a list ordered by date and
// then by NewsID walks an index from one end; PostgreSQL gets the key named.
std::string index_sql(const Index& index, EngineKind engine) {
  const bool with_key =
      engine == EngineKind::kPostgres && !index.unique && std::string_view(index.table) == "News";
  return std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
         index.name + " ON " + index.table + " (" + index.columns + (with_key ? ", NewsID" : "") +
         ")" + (*index.where ? std::string(" WHERE ") + index.where : "") + ";\n";
}

// A key inserted explicitly (the demo's categories) moves the key sequence
// past it, so that the next key the database assigns is free, as SQLite's is.
constexpr const char* kFollowKey = R"sql(
CREATE OR REPLACE FUNCTION orvo_follow_key() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM setval(pg_get_serial_sequence(TG_TABLE_NAME, TG_ARGV[0]),
                 (to_jsonb(NEW) ->> TG_ARGV[0])::bigint);
  RETURN NULL;
END $$;
)sql";

const char* type_of(Type type, EngineKind engine) {
  const bool sqlite = engine == EngineKind::kSqlite;
  switch (type) {
    case Type::kKey:
      return sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    case Type::kAutoKey:
      return sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                    : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    case Type::kInteger:
      return sqlite ? "INTEGER" : "BIGINT";
    case Type::kText:
      break;
  }
  return sqlite ? "TEXT" : "TEXT COLLATE \"C\"";
}

bool is_key(Type type) {
  return type == Type::kKey || type == Type::kAutoKey;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string follow_key_trigger(const Table& table, const Column& key) {
  const std::string t = lower(table.name), k = lower(key.name);
  return "CREATE OR REPLACE TRIGGER " + t + "_follow_key AFTER INSERT ON " + t +
         " FOR EACH ROW WHEN (NEW." + k +
         " > coalesce(pg_sequence_last_value(pg_get_serial_sequence('" + t + "', '" + k +
         "')::regclass), 0)) EXECUTE FUNCTION orvo_follow_key('" + k + "');\n";
}

std::string tables_of(EngineKind engine) {
  const bool pg = engine == EngineKind::kPostgres;
  std::string sql = pg ? kFollowKey : "";
  for (const Table& table : tables()) {
    std::string columns, triggers;
    const bool keyed = is_key(table.columns.front().type);
    if (pg && !keyed) columns = "  rowid " + std::string(type_of(Type::kKey, engine));
    for (const Column& c : table.columns) {
      columns += (columns.empty() ? "  " : ",\n  ") + std::string(c.name) + " " +
                 type_of(c.type, engine) + (*c.tail ? " " : "") + c.tail;
      if (pg && is_key(c.type)) triggers += follow_key_trigger(table, c);
    }
    sql += "CREATE TABLE IF NOT EXISTS " + std::string(table.name) + " (\n" + columns + "\n);\n" +
           triggers;
  }
  return sql;
}

std::string indexes_of(EngineKind engine) {
  std::string sql;
  for (const Index& index : indexes()) sql += index_sql(index, engine);
  return sql;
}

// Columns that later versions added to a table: a database made before them
// gains them, with their defaults, when the schema step runs again.
struct AddedColumn {
  const char* table;
  const char* name;
  const char* type;
  const char* fill = "";  // run once, right after the column is added
};
constexpr AddedColumn kAddedColumns[] = {
    // One view per address and article a minute; off (0) by default.
    {"Config", "ClickOnce", "INTEGER DEFAULT 0"},
    // The look of the search page; "" for the built-in one.
    {"Config", "SearchTemplet", "TEXT DEFAULT ''"},
    // Readers' reviews wait for approval in the console; off (0) by default.
    {"Config", "ReviewAudit", "INTEGER DEFAULT 0"},
    // The hosts an <iframe> in a cleaned article body may load from; none by default.
    {"Config", "IframeHosts", "TEXT DEFAULT ''"},
    // Approved (-1) reviews show on the site; rows made before this column count as approved.
    {"Review", "Auditing", "INTEGER DEFAULT -1"},
    // The version of what an article's pages are built from (news_row_version).
    {"News", "RowVersion", "INTEGER DEFAULT 0"},
    // Who changed an article last, and when; "" for rows made before these columns.
    {"News", "ChangedBy", "TEXT DEFAULT ''"},
    // An article stored before these columns was last changed when it was added.
    {"News", "ChangedAt", "TEXT DEFAULT ''",
     "UPDATE News SET ChangedBy = coalesce(InputUser, ''), ChangedAt = coalesce(InputDate, '')"},
    // Versions kept per article before the oldest go.
    {"Config", "RevisionKeep", "INTEGER DEFAULT 50"},
    // The most pixels an uploaded picture may have (width times height).
    {"Config", "MediaPixelLimit", "INTEGER DEFAULT 40000000"},
};

// The columns an article's pages and review page are built from. A write of
// any of them counts up `RowVersion`, so that a page writer that built from
// an older row finds out (pages/article_files.h). Clicks, page numbers and
// approval are not among them: a reader's click during a regeneration would
// otherwise drop that article's new page.
constexpr const char* kPageColumns =
    "NewsID, CategoryID, Title, sTitle, Keyword, InputDate, Source, Author, Editer, FileName, "
    "DatePath, Content";

std::string row_version_trigger(EngineKind engine) {
  if (engine == EngineKind::kSqlite)
    return std::string("CREATE TRIGGER IF NOT EXISTS News_RowVersion AFTER UPDATE OF ") +
           kPageColumns +
           " ON News BEGIN UPDATE News SET RowVersion = coalesce(old.RowVersion, 0) + 1 WHERE "
           "NewsID = new.NewsID; END;\n";
  return std::string(
             "CREATE OR REPLACE FUNCTION orvo_row_version() RETURNS trigger LANGUAGE plpgsql AS "
             "$$\n"
             "BEGIN NEW.RowVersion := coalesce(OLD.RowVersion, 0) + 1; RETURN NEW; END $$;\n"
             "CREATE OR REPLACE TRIGGER News_RowVersion BEFORE UPDATE OF ") +
         kPageColumns + " ON News FOR EACH ROW EXECUTE FUNCTION orvo_row_version();\n";
}

}  // namespace

bool has_column(Database& db, const char* table, const char* name) {
  const bool sqlite = db.dialect().kind() == EngineKind::kSqlite;
  for (Cursor c = db.query(sqlite ? "SELECT name FROM pragma_table_info(?)"
                                  : "SELECT column_name FROM information_schema.columns WHERE "
                                    "table_schema = current_schema() AND table_name = lower(?)",
                           {table});
       !c.eof(); c.next())
    if (text::iequals(c.field(0).text(), name)) return true;
  return false;
}

void create_table_when_missing(Database& db, const char* table, const char* key, const char* sql) {
  if (has_column(db, table, key)) return;
  const bool pg = db.dialect().kind() == EngineKind::kPostgres;
  std::string script = sql;
  const std::string assigned =
      pg ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY";
  for (size_t at = script.find(" KEY,"); at != std::string::npos; at = script.find(" KEY,", at))
    script.replace(at + 1, 3, assigned), at += assigned.size();
  if (pg)
    for (size_t at = script.find(" TEXT "); at != std::string::npos; at = script.find(" TEXT ", at))
      script.replace(at, 6, " TEXT COLLATE \"C\" "), at += 18;
  db.execute_script(script);
}

void create_schema(Database& db) {
  const EngineKind engine = db.dialect().kind();
  db.transaction([&] {
    // Two servers that start at once would both find a table missing.
    lock_key(db, "schema", "");
    // Building an index over a large site may take minutes, once.
    if (engine == EngineKind::kPostgres) db.execute_script("SET LOCAL statement_timeout = 0");
    db.execute_script(tables_of(engine));
    // Table and column names are the constants above, never input.
    for (const AddedColumn& c : kAddedColumns)
      if (!has_column(db, c.table, c.name)) {
        db.execute(std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.name + " " + c.type);
        if (*c.fill) db.execute(c.fill);
      }
    // After the added columns: an index may be over one of them.
    db.execute_script(indexes_of(engine));
    db.execute_script(row_version_trigger(engine));
    create_search_index(db);
    create_shared_tables(db);
    publish_queue::create_table(db);
    page_deps::create_table(db);
    publish_marks::create_table(db);
    create_identity_table(db);
    create_newsroom_tables(db);
    create_media_tables(db);
  });
}

std::vector<std::string> schema_table_names() {
  std::vector<std::string> names;
  for (const Table& t : tables()) names.emplace_back(t.name);
  return names;
}

std::vector<std::string> schema_index_names() {
  std::vector<std::string> names;
  for (const Index& index : indexes()) names.emplace_back(index.name);
  return names;
}

}  // namespace orvo::store
