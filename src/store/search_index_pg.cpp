#include "store/search_index_pg.h"

#include <string>

namespace orvo::store {

namespace {

// What the SQLite index makes of a body (store/search_index.cpp), step by step: page markers out,
// tags out (each leaving a space; a ">" outside a tag keeps a space after it;
// a "<" never closed drops the rest), the common entities read, "&amp;" last,
// runs of blanks made one space, the ends trimmed. Every extra space made
// here goes in the collapse.
constexpr const char* kPlainText = R"sql(
CREATE OR REPLACE FUNCTION plain_text(html text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT btrim(regexp_replace(
  replace(replace(replace(replace(replace(replace(
    regexp_replace(regexp_replace(replace(replace(html, '[qx:page]', ' '), '>', '> '),
                                  '<[^>]*>', ' ', 'g'), '<[^>]*$', ''),
    '&nbsp;', ' '), '&lt;', '<'), '&gt;', '>'), '&quot;', '"'), '&#39;', ''''), '&amp;', '&'),
  '[ \t\r\n]+', ' ', 'g'), ' ')
$$;
)sql";

// The trigger function keeps the search_path it was made with, so a writer
// that names News with its schema still reaches this site's NewsSearch.
constexpr const char* kTable = R"sql(
CREATE TABLE IF NOT EXISTS NewsSearch (
  rowid BIGINT PRIMARY KEY,
  Title TEXT COLLATE "C",
  Keyword TEXT COLLATE "C",
  Body TEXT COLLATE "C"
);
CREATE OR REPLACE FUNCTION orvo_news_search() RETURNS trigger LANGUAGE plpgsql
SET search_path FROM CURRENT AS $$
BEGIN
  IF TG_OP = 'TRUNCATE' THEN
    DELETE FROM NewsSearch;
    RETURN NULL;
  END IF;
  IF TG_OP <> 'INSERT' THEN
    DELETE FROM NewsSearch WHERE rowid = OLD.NewsID;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    INSERT INTO NewsSearch (rowid, Title, Keyword, Body)
    VALUES (NEW.NewsID, NEW.Title, NEW.Keyword, plain_text(NEW.Content));
  END IF;
  RETURN NULL;
END $$;
CREATE OR REPLACE TRIGGER NewsSearch_Insert AFTER INSERT ON News
  FOR EACH ROW EXECUTE FUNCTION orvo_news_search();
CREATE OR REPLACE TRIGGER NewsSearch_Delete AFTER DELETE ON News
  FOR EACH ROW EXECUTE FUNCTION orvo_news_search();
-- Only a change of the indexed columns: a click or a page number changes nothing here.
CREATE OR REPLACE TRIGGER NewsSearch_Update AFTER UPDATE OF NewsID, Title, Keyword, Content ON News
  FOR EACH ROW WHEN (OLD.NewsID IS DISTINCT FROM NEW.NewsID OR OLD.Title IS DISTINCT FROM NEW.Title
                     OR OLD.Keyword IS DISTINCT FROM NEW.Keyword
                     OR OLD.Content IS DISTINCT FROM NEW.Content)
  EXECUTE FUNCTION orvo_news_search();
CREATE OR REPLACE TRIGGER NewsSearch_Truncate AFTER TRUNCATE ON News
  FOR EACH STATEMENT EXECUTE FUNCTION orvo_news_search();
)sql";

constexpr const char* kExtensionSchema =
    "SELECT quote_ident(n.nspname) FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace "
    "n ON n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'";

constexpr const char* kMakeExtension = "CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA public";

// The schema of pg_trgm, quoted, made first where the database lacks it.
std::string trigram_schema(Database& db, std::source_location where) {
  // Looked up first: a user who may not create extensions can still use one
  // that the database's owner made.
  Cursor found = db.query(kExtensionSchema, {}, where);
  if (!found.eof()) return found.field(0, where).text();
  try {
    db.attempt([&] { db.execute_script(kMakeExtension, where); }, where);
  } catch (const DbError& e) {
    throw DbError(e.number(),
                  std::string("the search index needs PostgreSQL's extension pg_trgm, which "
                              "this user could not make (") +
                      e.what() +
                      "): run \"CREATE EXTENSION pg_trgm WITH SCHEMA public;\" in this "
                      "database as its owner or a superuser, then this step again",
                  where);
  }
  return db.query(kExtensionSchema, {}, where).field(0, where).text();
}

}  // namespace

void create_pg_search_index(Database& db, std::source_location where) {
  const std::string ops = trigram_schema(db, where) + ".gin_trgm_ops";
  std::string sql = std::string(kPlainText) + kTable;
  // The operator class's schema comes from the server's catalog, quoted by it.
  for (const char* column : {"Title", "Keyword", "Body"})
    sql += std::string("CREATE INDEX IF NOT EXISTS NewsSearch_") + column +
           " ON NewsSearch USING gin (" + column + " " + ops + ");\n";
  db.execute_script(sql, where);
}

}  // namespace orvo::store
