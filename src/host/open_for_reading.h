// The files a run has open for reading, which every host keeps so that a
// file it is asked to write is refused when it is one of them (through any
// link): the quip file is never written.
#pragma once

#include "host/file_identity.h"
#include "host/host_file.h"

/// Notes `file`, just opened for reading, as the file `identity` tells. The
/// few a run reads at once are kept; past them, nothing more is noted.
void rememberReading(HostFile file, const HostFileIdentity& identity);

/// Forgets `file`, being closed; one never noted is no matter.
void forgetReading(HostFile file);

/// Whether the file `identity` tells is open for reading now.
bool openForReadingNow(const HostFileIdentity& identity);
