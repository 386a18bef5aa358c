#include "TIBBlob.h"

#include "ClientApi.h"
#include "TIBDatabase.h"
#include "TIBTransaction.h"

#include <algorithm>
#include <array>

namespace ibx {
namespace {

// The largest piece one call moves: its length is an unsigned short, and a segment
// is kept below 32 KiB, as the client's own tools keep it.
constexpr unsigned short SegmentSize = 32767;

// An open blob, cancelled (a created one dropped, a read one closed) unless closed.
class TOpenBlob {
public:
    explicit TOpenBlob(const TAttachmentApi& api) : FApi(api) {}
    TOpenBlob(const TOpenBlob&) = delete;
    TOpenBlob& operator=(const TOpenBlob&) = delete;
    ~TOpenBlob()
    {
        if (FHandle)
            callIgnoringFailure(FApi, &ClientApi::cancel_blob, &FHandle);
    }

    isc_blob_handle* handle() { return &FHandle; }
    void close() { call(FApi, &ClientApi::close_blob, &FHandle); }

private:
    const TAttachmentApi FApi;
    isc_blob_handle FHandle = 0;
};

} // namespace

QByteArray readBlob(TIBDatabase& database, TIBTransaction& transaction, ISC_QUAD id)
{
    const TAttachmentApi api = database.api();
    TOpenBlob blob(api);
    call(api, &ClientApi::open_blob2, database.handle(), transaction.handle(), blob.handle(), &id, ISC_USHORT{0},
         nullptr);
    QByteArray bytes;
    std::array<char, SegmentSize> buffer;
    for (;;) {
        ISC_STATUS_ARRAY status;
        unsigned short length = 0;
        callReportingStatus(api, status, &ClientApi::get_segment, blob.handle(), &length, SegmentSize, buffer.data());
        // A partial segment (the rest follows) and the end are reported in the status.
        const bool ended = reports(status, isc_segstr_eof);
        if (!ended && !reports(status, isc_segment))
            checkStatus(api.functions, status);
        bytes.append(buffer.data(), length);
        if (ended)
            break;
    }
    blob.close();
    return bytes;
}

ISC_QUAD createBlob(TIBDatabase& database, TIBTransaction& transaction, short subType, const QByteArray& bytes)
{
    const TAttachmentApi api = database.api();
    // Created as the column's own sub type, so that the server stores it without a filter.
    const char parameters[] = {isc_bpb_version1,           isc_bpb_source_type, 1,
                               static_cast<char>(subType), isc_bpb_target_type, 1,
                               static_cast<char>(subType)};
    TOpenBlob blob(api);
    ISC_QUAD id{};
    call(api, &ClientApi::create_blob2, database.handle(), transaction.handle(), blob.handle(), &id,
         static_cast<short>(sizeof parameters), parameters);
    for (qsizetype offset = 0; offset < bytes.size(); offset += SegmentSize) {
        const qsizetype length = std::min<qsizetype>(SegmentSize, bytes.size() - offset);
        call(api, &ClientApi::put_segment, blob.handle(), static_cast<unsigned short>(length),
             bytes.constData() + offset);
    }
    blob.close();
    return id;
}

} // namespace ibx
