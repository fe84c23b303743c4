#include "front/dispatch.h"

namespace orvo::front {

// The actions arrive with the news, topic and regeneration operations; until
// then every request ends after start-up with the page head alone.
void dispatch(Context&, std::string_view) {}

}  // namespace orvo::front
