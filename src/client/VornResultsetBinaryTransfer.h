#pragma once

#include "client/VornResultset.h"

#include <QtGlobal>

// How far the binary value a result moves between a file and a row has come, and its cancel (the load
// and the save themselves are the result's: VornResultset::uploadBlobForColumnOnRowFrom and
// downloadBlobForColumnOnRowTo). Asked from any thread while the transfer runs; nothing waits.
class VornResultsetBinaryTransfer
{
public:
    explicit VornResultsetBinaryTransfer(VornResultsetPtr resultset) : resultset_(std::move(resultset)) {}

    // Makes the next transfer ready, so that a cancel that comes before it starts stops it.
    void prepare() const;
    // The bytes moved so far, and the bytes it moves in all (-1 while not known).
    qint64 done() const;
    qint64 size() const;
    // Stops the transfer before its next block; it then fails having changed neither row nor file.
    void cancel() const;

private:
    VornResultsetPtr resultset_;
};
