#pragma once

namespace tessera {

// Called first thing by each program. A write to a connection the other side has closed, and
// a write past the file-size limit of the process, then fail with an error the writer reports
// (a broken connection as the step's failure, a file as "cannot be written") instead of
// ending the whole program by a signal with the user's unsaved work.
void prepare_process_signals();

}  // namespace tessera
