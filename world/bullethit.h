// What a bullet striking a round body leaves: the hit point on the body, the glancing blip velocity
// and the fan of sparks from the hit point. Shared by the chaser and the bouncy ball.
#pragma once

#include "utils/vec.h"
#include "world/bullets.h"

// w mirrored at the plane with unit normal n.
math3::Vec3<float> Reflect(const math3::Vec3<float>& w, const math3::Vec3<float>& n);

// Where the bullet's path from its previous position enters the sphere (centre, radius); a bullet
// that did not move, or started inside, enters where it started.
math3::Vec3<float> BulletEntryPoint(const Bullets::Bullet& bullet, const math3::Vec3<double>& centre,
                                    float radius);

// The blip's velocity: w (bullet relative to body) reflected at the normal, a tenth of it, at most 80 long.
math3::Vec3<float> BlipVelocity(const math3::Vec3<float>& w, const math3::Vec3<float>& normal);

// 40 sparks from the hit point, fanned by reflecting w at directions from the centre towards points
// along the bullet's path, every other one reversed, coloured by speed and by a ramp along the path.
void AddHitSparks(Sparks& sparks, const Bullets::Bullet& bullet, const math3::Vec3<double>& centre,
                  const math3::Vec3<float>& hit_point, const math3::Vec3<float>& w);
