// Ends what third_party_begin.h started.
#pragma GCC diagnostic pop
