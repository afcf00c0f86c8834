/*
 * Forwards the progress, size and cancel requests for a result set's binary transfer to the
 * backend result set object, one selector per method, and converts numeric answers to qint64.
 */
#include "client/VornResultsetBinaryTransfer.h"

#include "client/JavaCall.h"

void VornResultsetBinaryTransfer::prepare() const
{
    JavaCall::send(resultset_->object(), QStringLiteral("prepareBinaryTransfer"));
}

qint64 VornResultsetBinaryTransfer::done() const
{
    return JavaCall::send(resultset_->object(), QStringLiteral("binaryTransferDone")).toLongLong();
}

qint64 VornResultsetBinaryTransfer::size() const
{
    return JavaCall::send(resultset_->object(), QStringLiteral("binaryTransferSize")).toLongLong();
}

void VornResultsetBinaryTransfer::cancel() const
{
    JavaCall::send(resultset_->object(), QStringLiteral("cancelBinaryTransfer"));
}
