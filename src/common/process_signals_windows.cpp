#include "common/process_signals.h"

namespace tessera {

// Windows has neither signal: a broken connection and a full file come back as errors.
void prepare_process_signals() {}

}  // namespace tessera
