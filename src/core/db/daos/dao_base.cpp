/*
 * Binds a DAO to its connection and change stream and builds its query adapter from both.
 */
#include "core/db/daos/dao_base.h"

DaoBase::DaoBase(SqlConnection &connection, ChangeStream *changeListener)
    : connection_(connection)
    , changeListener_(changeListener)
    , queryAdapter_(connection, changeListener)
{
}

DaoBase::~DaoBase() = default;
