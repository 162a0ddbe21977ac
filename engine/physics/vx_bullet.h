#pragma once
// The Bullet headers the physics scene uses, in one place. Bullet is built in double precision;
// a build that lost BT_USE_DOUBLE_PRECISION would silently mismatch the library's layouts.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

static_assert(sizeof(btScalar) == sizeof(double), "Bullet must be used in double precision");
