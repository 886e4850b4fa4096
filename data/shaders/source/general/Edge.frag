// Edges in the wire colour. What the dynamic section cuts away is left out
// while ykuDspSectClpdMode is 0 and drawn faded otherwise.
uniform vec3 ykuColor;
uniform int ykuDspSectClpdMode;
varying vec3 ykvWorldPosition;

bool YkClipped(vec3 worldPosition);

void main()
{
    float alpha = 1.0;
    if (YkClipped(ykvWorldPosition)) {
        if (ykuDspSectClpdMode == 0)
            discard;
        alpha = 0.25;
    }
    gl_FragColor = vec4(ykuColor, alpha);
}
