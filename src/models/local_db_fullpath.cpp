/*
 * Reads and writes the two-key JSON form of a clear-text path record and renders it as text, under
 * the same key names each way.
 */
#include "models/local_db_fullpath.h"

namespace vandrel {

LocalDBFullpath LocalDBFullpath::fromJson(const Json& map)
{
    const JsonFields fields(map, u"LocalDBFullpath");
    return LocalDBFullpath({.cid = fields.text("cid"), .fullPath = fields.text("fullPath")});
}

Json LocalDBFullpath::toJson() const
{
    Json json = Json::object();
    json["cid"] = jsonOf(f_.cid);
    json["fullPath"] = jsonOf(f_.fullPath);
    return json;
}

QString LocalDBFullpath::toString() const
{
    return recordText(u"LocalDBFullpath", {{u"cid", f_.cid}, {u"fullPath", f_.fullPath}});
}

} // namespace vandrel
