#pragma once
// The bottom: includes nothing of the store.
