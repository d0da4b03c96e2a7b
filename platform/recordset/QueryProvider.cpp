/*
 * Picks the database provider from the connection text: one naming PostgreSQL opens a
 * PostgresQuery, any other a SqliteQuery, each after its own parser has read the text.
 */
#include "platform/recordset/QueryProvider.h"

#include "platform/recordset/PostgresProvider.h"
#include "platform/recordset/SqliteProvider.h"

namespace zt::detail {

std::unique_ptr<QueryCursor> openQuery(TextView connection, TextView sql,
                                       const std::vector<Variant>& parameters) {
    if (namesPostgres(connection))
        return std::make_unique<PostgresQuery>(parsePostgresConnection(connection), sql,
                                               parameters);
    return std::make_unique<SqliteQuery>(parseSqliteConnection(connection), sql, parameters);
}

}  // namespace zt::detail
