// The default stream of a provider: its query cursor read one row at a time.
#include "connectivity/access/Provider.h"

namespace {

class CursorStream : public RowStream
{
public:
    explicit CursorStream(std::unique_ptr<RowCursor> cursor) : m_cursor(std::move(cursor)) {}
    bool fetch(QVariantList &values) override { return m_cursor->fetch(values); }

private:
    std::unique_ptr<RowCursor> m_cursor;
};

} // namespace

std::unique_ptr<RowStream> Provider::stream(const QString &commandText)
{
    return std::make_unique<CursorStream>(query(commandText));
}
