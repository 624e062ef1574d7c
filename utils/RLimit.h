// The process's limit of open files.
#pragma once

namespace utils {

// Raises the soft limit of open files to `limit`, never lowering the hard limit: when
// `limit` is above the hard limit the hard limit is raised too where the process may,
// otherwise the soft limit goes up to the hard limit. True when the soft limit is now
// `limit`; false (limits as they were, or the soft limit at the hard limit) otherwise.
bool setMaxOpenFile(int limit);

}  // namespace utils
