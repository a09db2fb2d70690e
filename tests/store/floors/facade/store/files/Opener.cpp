// The files reaching for the whole store: refused (the facade is the top floor).
#include "store/AppStore.h"
