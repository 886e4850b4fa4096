// Transform uniforms of the program in use. Each setter does nothing unless
// TgDisplayLevel is 20 or more and a program is active (DspShdrActive and
// TgDspShdrActiveId). A _Dmatrix3 is sent as its homogeneous 4 x 4 matrix,
// sixteen floats column after column, its identity flag ignored; the
// model-view forms subtract the current view's eye distance from the z
// translation where they say so.
#pragma once

#include <morvel/disp/types.h>
#include <morvel/export.h>

// "ykuModelMat" from matrix, or from modelMat.
MORVEL_DISP_API void diShdrSetMat_Model(const _Dmatrix3& matrix);
MORVEL_DISP_API void diShdrSetActMat();
// "ykuModelMat": the viewport's pixels to -1..1 times matrix.
MORVEL_DISP_API void diShdrSetMat_ModelScreen(const _Dmatrix3& matrix);
// "ykuModelViewMat" from viewMat or matrix, with the eye shift.
MORVEL_DISP_API void diShdrSetMat_ModelView();
MORVEL_DISP_API void diShdrSetMat_ModelView(const _Dmatrix3& matrix);
// "ykuModelViewMat" from viewMat without the eye shift.
MORVEL_DISP_API void diShdrSetMat_ModelView2();
// "ykuModelViewMat": the inverse of the view frame times matrix, no eye shift.
MORVEL_DISP_API void diShdrSetMat_Model2ModelView(const _Dmatrix3& matrix);
// "ykuProjModelViewMat": the current view's projection times viewMat, or
// times the inverse view frame times matrix, with the eye shift.
MORVEL_DISP_API void diShdrSetMat_ProjModelView();
MORVEL_DISP_API void diShdrSetMat_ProjModelView(const _Dmatrix3& matrix);
// The first form's matrix into out, column-major; out untouched when the
// guard fails. Uploads nothing.
MORVEL_DISP_API void diShdrMat_ProjModelView(float out[16]);
// The named uniform from matrix (no eye shift) or from sixteen floats as
// they stand. A null name or array is refused.
MORVEL_DISP_API void diShdrSetUniform(const char* name, const _Dmatrix3& matrix);
MORVEL_DISP_API void diShdrMat(const float* m, const char* name);
// mode 0: diShdrSetMat_Model2ModelView(matrix); 1: diShdrSetMat_ProjModelView
// of modelMat times matrix; 2: diShdrSetMat_ModelScreen(matrix); else nothing.
MORVEL_DISP_API void diShdrSetMat(const _Dmatrix3& matrix, int mode);
