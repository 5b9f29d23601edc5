/*
 * KAVOR: a callable mathematical-optimisation library.
 *
 * This is the whole public interface.  Every function returns an int error code
 * (0 for success) unless it creates a handle, in which case it returns the handle
 * (null on failure) and reports the code through an int out-parameter.
 *
 * The header is organised in sections, one per area of the library.
 */
#ifndef KAVOR_H
#define KAVOR_H

#include <stddef.h>

#if defined(KAVOR_BUILDING)
#define KXAPI __attribute__((visibility("default")))
#else
#define KXAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Handles ============================================================ */
typedef struct KXenvRec *KXenv;
typedef struct KXmodelRec *KXmodel;

/* ==== Error codes (KXERR_*) ============================================== */
/* @section errors */
#define KXERR_NOT_ENOUGH_MEMORY 2001
#define KXERR_ILLEGAL_NULL_POINTER 2010
#define KXERR_INFORMATION_NOT_AVAILABLE 2009
#define KXERR_PARAMETER_CANNOT_BE_SET 2011
#define KXERR_INDEX_OUT_OF_RANGE 2012
#define KXERR_INTERNAL_ERROR 2015
#define KXERR_PARAMETER_OUT_OF_RANGE 2024
/* @end errors */

/* ==== General constants ================================================== */
/* @section constants */
#define KX_MIN 1
#define KX_MAX -1
/* @end constants */

/* ==== Parameter identifiers (KX_IPARAM_*, KX_DPARAM_*) =================== */
/* @section params */
/* @end params */

/* ==== Environment, errors, version ======================================= */
/* @section env */
KXAPI KXenv KXcreateEnv(int *pnErrorcode);
KXAPI int KXdeleteEnv(KXenv *pEnv);
/* @end env */

/* ==== Parameters ========================================================= */
/* @section paramfuncs */
/* @end paramfuncs */

/* ==== Runtime services (callbacks, location codes) ======================= */
/* @section runtime */
/* @end runtime */

#ifdef __cplusplus
}
#endif

#endif /* KAVOR_H */
