// The light functions that the generated YkAddLights calls. Lights given in
// the world follow the current model-view, as fixed-function lights placed
// under it do; the screen lights are in eye space already.
void YkLtModel(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 diffuse, inout vec3 specular);
void YkLtModel2Side(in vec3 n, in vec3 l, in vec3 ltColor, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                    inout vec3 backDiffuse, inout vec3 backSpecular);

vec3 YkLtEyeDirection(vec3 d)
{
    return (gl_ModelViewMatrix * vec4(d, 0.0)).xyz;
}

vec3 YkLtEyePoint(vec3 p)
{
    vec4 e = gl_ModelViewMatrix * vec4(p, 1.0);
    return e.xyz / e.w;
}

float YkLtAttenuation(float dist, float c, float l, float q)
{
    float a = c + l * dist + q * dist * dist;
    return a > 0.0 ? 1.0 / a : 1.0;
}

// The unit direction to a point light at eye position p and its colour at
// the vertex, with the spot cone applied when cosCutoff is above -1; false
// where the light does not reach.
bool YkLtReach(vec3 ecVertex, vec3 p, vec3 ltColor, float c, float l, float q, vec3 spotDir, float cosCutoff,
               float spotExponent, out vec3 dir, out vec3 color)
{
    vec3 toLight = p - ecVertex;
    float dist = length(toLight);
    if (dist <= 0.0)
        return false;
    dir = toLight / dist;
    float att = YkLtAttenuation(dist, c, l, q);
    if (cosCutoff > -1.0) {
        float spot = dot(-dir, normalize(spotDir));
        if (spot < cosCutoff)
            return false;
        att *= pow(max(spot, 0.0), spotExponent);
    }
    color = ltColor * att;
    return true;
}

void YkLtPointed(vec3 ecVertex, vec3 ecNormal, vec3 p, vec3 ltColor, float c, float l, float q, vec3 spotDir,
                 float cosCutoff, float spotExponent, inout vec3 diffuse, inout vec3 specular)
{
    vec3 dir;
    vec3 color;
    if (YkLtReach(ecVertex, p, ltColor, c, l, q, spotDir, cosCutoff, spotExponent, dir, color))
        YkLtModel(ecNormal, dir, color, diffuse, specular);
}

void YkLtPointed2Side(vec3 ecVertex, vec3 ecNormal, vec3 p, vec3 ltColor, float c, float l, float q, vec3 spotDir,
                      float cosCutoff, float spotExponent, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                      inout vec3 backDiffuse, inout vec3 backSpecular)
{
    vec3 dir;
    vec3 color;
    if (YkLtReach(ecVertex, p, ltColor, c, l, q, spotDir, cosCutoff, spotExponent, dir, color))
        YkLtModel2Side(ecNormal, dir, color, frontDiffuse, frontSpecular, backDiffuse, backSpecular);
}

void YkLtAmbient(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltColor, inout vec3 diffuse, inout vec3 specular)
{
    diffuse += ltColor;
}

void YkLtDirection(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, inout vec3 diffuse,
                   inout vec3 specular)
{
    YkLtModel(ecNormal, normalize(YkLtEyeDirection(ltDirection)), ltColor, diffuse, specular);
}

void YkLtDirScrn(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, inout vec3 diffuse,
                 inout vec3 specular)
{
    YkLtModel(ecNormal, normalize(ltDirection), ltColor, diffuse, specular);
}

void YkLtPoint(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, in float ltAttnConst,
               in float ltAttnLine, in float ltAttnQuad, inout vec3 diffuse, inout vec3 specular)
{
    YkLtPointed(ecVertex, ecNormal, YkLtEyePoint(ltDirection), ltColor, ltAttnConst, ltAttnLine, ltAttnQuad,
                vec3(0.0, 0.0, -1.0), -2.0, 0.0, diffuse, specular);
}

void YkLtSpot(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, in float ltAttnConst,
              in float ltAttnLine, in float ltAttnQuad, in vec3 ltSpotDirection, in float ltSpotCosCutoff,
              in float ltSpotExponent, inout vec3 diffuse, inout vec3 specular)
{
    YkLtPointed(ecVertex, ecNormal, YkLtEyePoint(ltDirection), ltColor, ltAttnConst, ltAttnLine, ltAttnQuad,
                YkLtEyeDirection(ltSpotDirection), ltSpotCosCutoff, ltSpotExponent, diffuse, specular);
}

void YkLtSpotScrn(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, in float ltAttnConst,
                  in float ltAttnLine, in float ltAttnQuad, in vec3 ltSpotDirection, in float ltSpotCosCutoff,
                  in float ltSpotExponent, inout vec3 diffuse, inout vec3 specular)
{
    YkLtPointed(ecVertex, ecNormal, ltDirection, ltColor, ltAttnConst, ltAttnLine, ltAttnQuad, ltSpotDirection,
                ltSpotCosCutoff, ltSpotExponent, diffuse, specular);
}

// Both sides at once: the light reaches the normal and its opposite alike.
void YkLtAmbient2Side(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltColor, inout vec3 frontDiffuse,
                      inout vec3 frontSpecular, inout vec3 backDiffuse, inout vec3 backSpecular)
{
    frontDiffuse += ltColor;
    backDiffuse += ltColor;
}

void YkLtDirection2Side(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor,
                        inout vec3 frontDiffuse, inout vec3 frontSpecular, inout vec3 backDiffuse,
                        inout vec3 backSpecular)
{
    YkLtModel2Side(ecNormal, normalize(YkLtEyeDirection(ltDirection)), ltColor, frontDiffuse, frontSpecular,
                   backDiffuse, backSpecular);
}

void YkLtDirScrn2Side(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor,
                      inout vec3 frontDiffuse, inout vec3 frontSpecular, inout vec3 backDiffuse,
                      inout vec3 backSpecular)
{
    YkLtModel2Side(ecNormal, normalize(ltDirection), ltColor, frontDiffuse, frontSpecular, backDiffuse,
                   backSpecular);
}

void YkLtPoint2Side(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, in float ltAttnConst,
                    in float ltAttnLine, in float ltAttnQuad, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                    inout vec3 backDiffuse, inout vec3 backSpecular)
{
    YkLtPointed2Side(ecVertex, ecNormal, YkLtEyePoint(ltDirection), ltColor, ltAttnConst, ltAttnLine, ltAttnQuad,
                     vec3(0.0, 0.0, -1.0), -2.0, 0.0, frontDiffuse, frontSpecular, backDiffuse, backSpecular);
}

void YkLtSpot2Side(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor, in float ltAttnConst,
                   in float ltAttnLine, in float ltAttnQuad, in vec3 ltSpotDirection, in float ltSpotCosCutoff,
                   in float ltSpotExponent, inout vec3 frontDiffuse, inout vec3 frontSpecular,
                   inout vec3 backDiffuse, inout vec3 backSpecular)
{
    YkLtPointed2Side(ecVertex, ecNormal, YkLtEyePoint(ltDirection), ltColor, ltAttnConst, ltAttnLine, ltAttnQuad,
                     YkLtEyeDirection(ltSpotDirection), ltSpotCosCutoff, ltSpotExponent, frontDiffuse,
                     frontSpecular, backDiffuse, backSpecular);
}

void YkLtSpotScrn2Side(in vec3 ecVertex, in vec3 ecNormal, in vec3 ltDirection, in vec3 ltColor,
                       in float ltAttnConst, in float ltAttnLine, in float ltAttnQuad, in vec3 ltSpotDirection,
                       in float ltSpotCosCutoff, in float ltSpotExponent, inout vec3 frontDiffuse,
                       inout vec3 frontSpecular, inout vec3 backDiffuse, inout vec3 backSpecular)
{
    YkLtPointed2Side(ecVertex, ecNormal, ltDirection, ltColor, ltAttnConst, ltAttnLine, ltAttnQuad, ltSpotDirection,
                     ltSpotCosCutoff, ltSpotExponent, frontDiffuse, frontSpecular, backDiffuse, backSpecular);
}
